// The watches every page keeps open from start: settings, products,
// customers, recent bills and the rest of what screens read from S.

import { S, session } from './state.js';
import { feat } from './access.js';
import { withDefaults } from '../lib/settings.js';

export const NOT_REACHED = "Saved data can't be reached yet — check your connection.";
export const stoppedMsg = (code) => `Live updates stopped (${code}). Reload the page to reconnect.`;

/**
 * @param {{changed: () => void, settingsChanged: () => void}} on
 *   changed after any list arrives; settingsChanged after the settings do
 */
export function openWatches(on) {
  const st = S.store;
  const server = S.mode === 'server';
  const onErr = (e) => {
    // Refusals (a role without rights) carry a status and stay on that screen;
    // no status means the connection itself is gone.
    if (e && e.status) return;
    S.syncErr = stoppedMsg((e && e.code) || 'error');
    on.changed();
  };
  const arrived = (key) => {
    if (key in S.loaded) S.loaded[key] = true;
    if (!S.synced && S.loaded.settings && S.loaded.products && S.loaded.customers && S.loaded.recent) {
      S.synced = true;
      S.syncErr = '';
    }
  };
  const list = (c, q, key) =>
    st.watch(
      c,
      q,
      (docs) => {
        S[key] = docs;
        arrived(key);
        on.changed();
      },
      onErr,
    );

  let stopAlerts = null;
  const alertsWanted = () => !!(session.me && session.me.role === 'owner' && feat('team'));
  const syncAlerts = () => {
    if (alertsWanted() && !stopAlerts) stopAlerts = list('alerts', { where: [['seen', '==', false]], limit: 200 }, 'alerts');
    else if (!alertsWanted() && stopAlerts) {
      stopAlerts();
      stopAlerts = null;
      S.alerts = [];
    }
  };

  st.watchDoc(
    'meta',
    'settings',
    (doc) => {
      const d = doc ? { ...doc } : {};
      delete d.id;
      S.settings = withDefaults(d);
      arrived('settings');
      syncAlerts();
      on.settingsChanged();
      on.changed();
    },
    onErr,
  );
  list('products', { orderBy: ['name', 'asc'], limit: 5000 }, 'products');
  list('customers', { orderBy: ['name', 'asc'], limit: 5000 }, 'customers');
  list('invoices', { orderBy: ['createdAt', 'desc'], limit: 300 }, 'recent');
  list('suppliers', { orderBy: ['name', 'asc'], limit: 2000 }, 'suppliers');
  if (server) list('orders', { orderBy: ['createdAt', 'desc'], limit: 300 }, 'orders');
  list('offers', { limit: 500 }, 'offers');
  if (server) list('users', { orderBy: ['name', 'asc'] }, 'users');
}
