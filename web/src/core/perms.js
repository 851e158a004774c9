// Staff permissions, shop types and optional features: plain tables and the
// rules over them. No page state here, so the rules are tested on their own.

/** Permission keys in the order settings lists them, with the label staff see. */
export const PERMS = [
  { key: 'bill', label: 'Make bills' },
  { key: 'bill.rate', label: 'Change rate or give discount on bills' },
  { key: 'bill.backdate', label: 'Change bill date' },
  { key: 'bill.cancel', label: 'Cancel bills' },
  { key: 'credit.give', label: 'Give credit (udhaar)' },
  { key: 'returns', label: 'Take back goods (returns)' },
  { key: 'payments', label: 'Receive customer payments' },
  { key: 'customers.edit', label: 'Add / edit customers' },
  { key: 'products.edit', label: 'Add / edit products & prices' },
  { key: 'stock', label: 'Stock in, count & adjust' },
  { key: 'purchases', label: 'Suppliers & purchases' },
  { key: 'quotes', label: 'Quotations & orders' },
  { key: 'labels', label: 'Print labels & QR codes' },
  { key: 'expenses', label: 'Add expenses' },
  { key: 'cash.close', label: 'Day-end cash closing' },
  { key: 'reports', label: 'See reports & sales totals' },
  { key: 'reports.profit', label: 'See profit & purchase costs' },
  { key: 'accounts', label: 'Accounts: books, vouchers & bank' },
  { key: 'settings', label: 'Change settings' },
];

// Columns: manager, cashier, salesman.
const TABLE = {
  bill: [1, 1, 0],
  'bill.rate': [1, 0, 0],
  'bill.backdate': [1, 0, 0],
  'bill.cancel': [1, 0, 0],
  'credit.give': [1, 1, 0],
  returns: [1, 0, 0],
  payments: [1, 1, 0],
  'customers.edit': [1, 1, 1],
  'products.edit': [1, 0, 0],
  stock: [1, 0, 0],
  purchases: [1, 0, 0],
  quotes: [1, 1, 1],
  labels: [1, 1, 0],
  expenses: [1, 1, 0],
  'cash.close': [1, 1, 0],
  reports: [1, 0, 0],
  'reports.profit': [1, 0, 0],
  accounts: [1, 0, 0],
  settings: [1, 0, 0],
};

const column = (i) => Object.fromEntries(Object.entries(TABLE).map(([k, v]) => [k, v[i] === 1]));

/** @type {Record<'manager'|'cashier'|'salesman', Record<string, boolean>>} */
export const DEFAULT_PERMS = { manager: column(0), cashier: column(1), salesman: column(2) };

/** @param {string} key */
export const permLabel = (key) => PERMS.find((p) => p.key === key)?.label || key;

/**
 * Whether a role may do something. The owner may do everything, and so may the
 * preview, where nobody is logged in (role null). Other roles take the owner's
 * stored choice when there is one for the key, else the default.
 * @param {string|null|undefined} role
 * @param {Record<string, Record<string, boolean>>|undefined} stored  settings.perms
 * @param {string} key
 */
export function roleCan(role, stored, key) {
  if (role == null || role === 'owner') return true;
  const mine = stored && typeof stored === 'object' ? stored[role] : null;
  if (mine && typeof mine === 'object' && Object.prototype.hasOwnProperty.call(mine, key)) return mine[key] === true;
  return DEFAULT_PERMS[role]?.[key] === true;
}

/** The refusal staff see. */
export const deniedText = (key) => `You don't have permission: ${permLabel(key)}`;

/** Optional features and their labels in settings. */
export const OPTIONAL_FEATS = [
  { key: 'scale', label: 'Weighing-scale barcodes' },
  { key: 'batch', label: 'Batch & expiry tracking' },
  { key: 'loyalty', label: 'Loyalty points' },
  { key: 'labels', label: 'Barcode & QR label maker' },
  { key: 'reminders', label: 'WhatsApp payment reminders' },
  { key: 'team', label: 'Team' },
];

/** Shop types; each switches off the optional features that kind of shop does not use. */
export const INDUSTRIES = [
  { key: 'general', label: 'General store / other', off: [] },
  { key: 'grocery', label: 'Grocery / kirana / supermarket', off: [] },
  { key: 'pharmacy', label: 'Pharmacy / medical store', off: ['scale'] },
  { key: 'clothing', label: 'Clothing / garments', off: ['scale', 'batch'] },
  { key: 'footwear', label: 'Footwear', off: ['scale', 'batch'] },
  { key: 'electronics', label: 'Electronics / mobile', off: ['scale', 'batch'] },
  { key: 'hardware', label: 'Hardware / paints / building material', off: ['batch'] },
  { key: 'stationery', label: 'Stationery / books / gifts', off: ['scale', 'batch'] },
  { key: 'wholesale', label: 'Wholesale / distributor', off: ['scale'] },
];

/** The features a shop type starts with switched off (a copy the caller may keep). */
export const industryOff = (key) => [...(INDUSTRIES.find((i) => i.key === key)?.off || [])];

/**
 * A feature is on unless settings list it in `off`; everything not optional is always on.
 * @param {{off?: unknown}|undefined} settings
 * @param {string} key
 */
export function featOn(settings, key) {
  const off = settings && Array.isArray(settings.off) ? settings.off : [];
  return !off.includes(key);
}
