// The page-wide state every screen reads, and the session of the person at
// this counter. One object each, so screens never keep copies that go stale.

import { withDefaults } from '../lib/settings.js';

export const S = {
  /** @type {any} the data adapter */
  store: null,
  /** 'server' or 'local' */
  mode: 'local',
  settings: withDefaults({}),
  products: [],
  customers: [],
  recent: [],
  suppliers: [],
  users: [],
  offers: [],
  alerts: [],
  orders: [],
  loaded: { settings: false, products: false, customers: false, recent: false, suppliers: false },
  view: '',
  synced: false,
  syncErr: '',
  /** @type {any} the bill being made */
  bill: null,
  saving: false,
};

export const session = {
  token: '',
  /** @type {{id: string, name: string, role: string}|null} */
  me: null,
  /** @type {any} the last answer of /api/state */
  state: null,
};
