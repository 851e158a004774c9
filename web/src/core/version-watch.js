// Every 30 s: has the program on the main computer changed version (an update
// was installed)? Then the page reloads to pick up the new screens, but never
// under a person's hands: not with a dialog open or items on the bill.

import { S, session } from './state.js';
import { api } from './api.js';
import { dialogOpen } from './modal.js';
import { toastAction } from './toast.js';
import { runAction } from './registry.js';

const EVERY_MS = 30000;
const OFFER_MS = 20000;

let first = null;
let offered = '';

/** @param {any} bill */
const billHasItems = (bill) => !!(bill && Array.isArray(bill.lines) && bill.lines.length);

/** Pure: should the page reload now? */
export function shouldReload(firstVersion, nowVersion, busy) {
  return !!firstVersion && !!nowVersion && nowVersion !== firstVersion && !busy;
}

async function tick() {
  try {
    const v = await api('version');
    const ver = v && typeof v.version === 'string' ? v.version : '';
    if (first === null) first = ver;
    else if (shouldReload(first, ver, dialogOpen() || billHasItems(S.bill))) location.reload();
  } catch {
    // the sync line already tells when the main computer is away
  }
  const st = session.state;
  if (st && st.branch && st.branch.on) runAction('branchTick');
  try {
    const fresh = await api('state');
    session.state = fresh;
    offerUpdate(fresh);
  } catch {
    // as above
  }
}

function offerUpdate(st) {
  const up = st && st.update;
  if (!session.me || session.me.role !== 'owner' || !up || up.state !== 'ready') return;
  const ver = String(up.version || '');
  if (!ver || offered === ver) return;
  offered = ver;
  toastAction(
    `Parvelok ${ver} is ready. It installs by itself tonight — or now (about 1 minute).`,
    'Install now',
    () => {
      api('update-now', {}).catch(() => {});
    },
    OFFER_MS,
  );
}

export function startVersionWatch() {
  tick();
  setInterval(tick, EVERY_MS);
}
