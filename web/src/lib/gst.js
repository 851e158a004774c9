// Indian GST vocabulary: states and their codes, the GSTIN pattern, units,
// tax rates and payment modes.

/**
 * GST state code → name, in the order state pickers list them. A Map, because
 * an object would move "10"…"97" ahead of "01"…"09".
 * @type {ReadonlyMap<string, string>}
 */
export const STATES = new Map([
  ['01', 'Jammu & Kashmir'],
  ['02', 'Himachal Pradesh'],
  ['03', 'Punjab'],
  ['04', 'Chandigarh'],
  ['05', 'Uttarakhand'],
  ['06', 'Haryana'],
  ['07', 'Delhi'],
  ['08', 'Rajasthan'],
  ['09', 'Uttar Pradesh'],
  ['10', 'Bihar'],
  ['11', 'Sikkim'],
  ['12', 'Arunachal Pradesh'],
  ['13', 'Nagaland'],
  ['14', 'Manipur'],
  ['15', 'Mizoram'],
  ['16', 'Tripura'],
  ['17', 'Meghalaya'],
  ['18', 'Assam'],
  ['19', 'West Bengal'],
  ['20', 'Jharkhand'],
  ['21', 'Odisha'],
  ['22', 'Chhattisgarh'],
  ['23', 'Madhya Pradesh'],
  ['24', 'Gujarat'],
  ['26', 'Dadra & Nagar Haveli and Daman & Diu'],
  ['27', 'Maharashtra'],
  ['29', 'Karnataka'],
  ['30', 'Goa'],
  ['31', 'Lakshadweep'],
  ['32', 'Kerala'],
  ['33', 'Tamil Nadu'],
  ['34', 'Puducherry'],
  ['35', 'Andaman & Nicobar Islands'],
  ['36', 'Telangana'],
  ['37', 'Andhra Pradesh'],
  ['38', 'Ladakh'],
  ['97', 'Other Territory'],
]);

/**
 * A state as pickers show it: "24 · Gujarat"; an unknown code is shown alone.
 * @param {string} code
 * @returns {string}
 */
export function stateLabel(code) {
  const name = STATES.get(code);
  return name ? `${code} · ${name}` : String(code ?? '');
}

/**
 * The shape of a GSTIN: state code, PAN (five letters, four digits, a letter),
 * entity number 1–9 or A–Z, "Z", check character. A mismatch is only warned about.
 */
export const GSTIN_RE = /^[0-9]{2}[A-Z]{5}[0-9]{4}[A-Z][1-9A-Z]Z[0-9A-Z]$/;

/**
 * The state a typed GSTIN points at: its first two characters when they are a
 * known state code, else "". Works on partial input, so the state can follow
 * the typing.
 * @param {string} gstin
 * @returns {string}
 */
export function gstinState(gstin) {
  const code = String(gstin ?? '').trim().slice(0, 2);
  return STATES.has(code) ? code : '';
}

/** Units a product can be kept in; free text is allowed too. */
export const UNITS = Object.freeze(['pcs', 'kg', 'g', 'ltr', 'ml', 'box', 'dozen', 'pack', 'mtr', 'bag', 'set', 'pair', 'bottle', 'strip']);
export const DEFAULT_UNIT = 'pcs';

/** GST percentages a product may carry. */
export const GST_RATES = Object.freeze([0, 0.25, 3, 5, 12, 18, 28, 40]);
export const DEFAULT_GST = 18;

/** Ways a bill can be paid; a saved bill's `payMode` may also be SPLIT. */
export const PAYMODES = Object.freeze(['Cash', 'UPI', 'Card', 'Credit']);
export const SPLIT = 'Split';

/** Ways a customer's payment against dues can arrive. */
export const RECEIPT_MODES = Object.freeze(['Cash', 'UPI', 'Card', 'Bank transfer', 'Cheque']);
