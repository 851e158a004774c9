// Screens register here as they are written; a screen without an entry shows
// the "coming" panel. Actions that belong to later screens (saving the bill on
// F9, reprinting on F10, the sample shop) register the same way, so the shell
// never imports a screen and a key does nothing until its screen exists.

/**
 * @typedef {object} Screen
 * @property {(main: HTMLElement) => void} render  draws the whole screen
 * @property {'whole'|'never'|((main: HTMLElement) => void)} [soft]
 *   what a data change redraws: everything (the default), nothing, or the parts
 *   the screen's own function chooses
 * @property {() => void} [enter]  after the screen is shown (focus, timers)
 * @property {() => void} [leave]  before another screen replaces it
 */

/** @type {Map<string, Screen>} */
const screens = new Map();

/** @param {string} view @param {Screen} screen */
export function registerScreen(view, screen) {
  screens.set(view, screen);
}

export const screenOf = (view) => screens.get(view) || null;

/** @type {Record<string, (...args: any[]) => any>} */
const actions = {};

/** @param {string} name @param {(...args: any[]) => any} fn */
export function registerAction(name, fn) {
  actions[name] = fn;
}

/** Runs an action if some screen provides it; answers whether one did. */
export function runAction(name, ...args) {
  const fn = actions[name];
  if (!fn) return false;
  fn(...args);
  return true;
}

export const hasAction = (name) => typeof actions[name] === 'function';
