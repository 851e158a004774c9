// Rules of the sign-in screens that need no page: checks of the setup form,
// the PIN pad's digits, the greeting by the hour.

export const PIN_MAX = 8;
export const PIN_DOTS_MIN = 4;

/**
 * The first complaint about the setup form, or '' when it may be sent.
 * @param {{shop: string, name: string, pin: string, pin2: string}} f
 */
export function setupProblem(f) {
  if (!String(f.shop || '').trim() || !String(f.name || '').trim()) return 'Enter shop name and your name';
  if (!/^\d{4,8}$/.test(String(f.pin || ''))) return 'PIN must be 4 to 8 digits';
  if (f.pin !== f.pin2) return 'The two PINs are different';
  return '';
}

/** The owner's new PIN in the reset dialog: the same rules as at setup. */
export function newPinProblem(pin, pin2) {
  if (!/^\d{4,8}$/.test(String(pin || ''))) return 'PIN must be 4 to 8 digits';
  if (pin !== pin2) return 'The two PINs are different';
  return '';
}

/** A digit typed on the pad; a ninth is ignored. */
export const padPush = (pin, d) => (pin.length >= PIN_MAX || !/^\d$/.test(d) ? pin : pin + d);
export const padBack = (pin) => pin.slice(0, -1);

/** Dots under the pad: one filled per digit, empty ones up to four. */
export function padDots(pin) {
  const filled = pin.length;
  return { filled, empty: Math.max(0, PIN_DOTS_MIN - filled) };
}

/** @param {Date} d */
export function greeting(d) {
  const h = d.getHours();
  if (h < 12) return 'Good morning';
  if (h < 17) return 'Good afternoon';
  return 'Good evening';
}

/** A four-digit PIN for the sample shop, drawn when the card is drawn. */
export function samplePin(rand = Math.random) {
  return String(Math.floor(rand() * 10000)).padStart(4, '0');
}

/** The user picked first: this browser's last one when still there, else the first. */
export function preselect(users, last) {
  if (!users.length) return '';
  return users.some((u) => u.id === last) ? last : users[0].id;
}

/** The owner whose PIN the reset dialog sets: the one picked, else the first owner. */
export function resetTarget(users, picked) {
  const owners = users.filter((u) => u.role === 'owner');
  return owners.find((u) => u.id === picked) || owners[0] || null;
}
