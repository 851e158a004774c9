// Which screens a person may open. Kept apart from the DOM so the rules are
// tested as a table; the side bar and go() both ask here.

/** Screens in side-bar order, with the label and the symbol the side bar shows. */
export const SCREENS = [
  { view: 'home', label: 'Home', icon: '🏠' },
  { view: 'bill', label: 'Billing', icon: '🧾' },
  { view: 'invoices', label: 'Bills & returns', icon: '📄' },
  { view: 'online', label: 'Online orders', icon: '🛒' },
  { view: 'quotes', label: 'Quotations & orders', icon: '📝' },
  { view: 'products', label: 'Products', icon: '📦' },
  { view: 'offers', label: 'Offers & coupons', icon: '🏷️' },
  { view: 'inventory', label: 'Inventory', icon: '🏬' },
  { view: 'customers', label: 'Customers', icon: '👥' },
  { view: 'suppliers', label: 'Suppliers', icon: '🚚' },
  { view: 'cash', label: 'Cash book', icon: '💵' },
  { view: 'reports', label: 'Reports', icon: '📊' },
  { view: 'accounts', label: 'Accounts', icon: '📒' },
  { view: 'settings', label: 'Settings', icon: '⚙️' },
  { view: 'help', label: 'Help', icon: '❓' },
];

export const screenLabel = (view) => SCREENS.find((s) => s.view === view)?.label || view;

/**
 * @typedef {{can: (key: string) => boolean, server: boolean, role: string|null}} Access
 */

/** @type {Record<string, (a: Access) => boolean>} */
const RULES = {
  bill: (a) => a.can('bill') || a.can('quotes'),
  invoices: (a) => a.can('bill'),
  cash: (a) => a.can('expenses') || a.can('cash.close'),
  offers: (a) => a.can('products.edit'),
  inventory: (a) => a.can('stock') || a.can('labels'),
  suppliers: (a) => a.can('purchases'),
  quotes: (a) => a.can('quotes'),
  online: (a) => a.server && a.can('bill'),
  reports: (a) => a.can('reports'),
  accounts: (a) => a.can('accounts') && a.role !== 'cashier' && a.role !== 'salesman',
};

/** @param {string} view @param {Access} a */
export function mayOpen(view, a) {
  if (!SCREENS.some((s) => s.view === view)) return false;
  const rule = RULES[view];
  return rule ? rule(a) : true;
}

/**
 * The screen actually shown for a requested name: unknown or forbidden names
 * become the bill screen. A person who may not open that either (the owner can
 * take billing away from a role) lands on home, which everybody may open.
 * @param {string} view @param {Access} a
 */
export function resolveView(view, a) {
  if (mayOpen(view, a)) return view;
  return mayOpen('bill', a) ? 'bill' : 'home';
}

/** @param {Access} a */
export const visibleScreens = (a) => SCREENS.filter((s) => mayOpen(s.view, a));
