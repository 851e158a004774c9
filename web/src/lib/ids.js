// Identifiers of documents that are not numbered: the time in base 36 (so they
// sort roughly by creation) and a random tail so two counters never collide.

const B36 = '0123456789abcdefghijklmnopqrstuvwxyz';

/** Six random base-36 characters, from the platform's secure source when it has one. */
function randomTail() {
  const bytes = new Uint8Array(6);
  if (globalThis.crypto?.getRandomValues) globalThis.crypto.getRandomValues(bytes);
  else for (let i = 0; i < bytes.length; i++) bytes[i] = Math.floor(Math.random() * 256);
  let s = '';
  for (const b of bytes) s += B36[b % 36];
  return s;
}

/**
 * A fresh identifier part: the current time in ms in base 36, then six random
 * base-36 characters.
 * @param {number} [now=Date.now()]
 * @returns {string}
 */
export function uid(now = Date.now()) {
  return Math.floor(now).toString(36) + randomTail();
}

/** @returns {string} a `users` identifier */
export const newUserId = () => `u${uid()}`;
/** @returns {string} a `products` identifier */
export const newProductId = () => `p${uid()}`;
/** @returns {string} a `customers` identifier */
export const newCustomerId = () => `c${uid()}`;
/** @returns {string} a `payments` identifier made by the page */
export const newPaymentId = () => `pay${uid()}`;
/** @returns {string} an `offers` identifier */
export const newOfferId = () => `of${uid()}`;
/** @returns {string} this browser's device identifier, made once and kept */
export const newDeviceId = () => `d${uid()}${uid()}`;

/**
 * The `batches` identifier of a product's batch: the batch number as typed
 * may hold spaces or slashes, which are replaced so the identifier stays plain.
 * @param {string} pid
 * @param {string} batchNo
 * @returns {string}
 */
export function batchId(pid, batchNo) {
  return `${pid}_${String(batchNo ?? '').replace(/[^A-Za-z0-9_.-]/g, '-')}`;
}
