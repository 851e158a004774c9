// Redrawing a part of the screen while the person may be typing in it: the
// field with focus is found again by its `data-k` key after the redraw and
// gets focus and caret back. A part whose markup did not change is left alone.

let restoring = false;

/** True while a redraw gives focus back (so focus handlers do not select the text). */
export const focusRestoring = () => restoring;

/**
 * @param {HTMLElement|null} el  the part's container
 * @param {string} html
 * @returns {boolean} whether anything was redrawn
 */
export function redraw(el, html) {
  if (!el) return false;
  const anyEl = /** @type {any} */ (el);
  if (anyEl._html === html) return false;
  keepFocus(el, () => {
    el.innerHTML = html;
  });
  anyEl._html = html;
  return true;
}

/**
 * Runs a change of the markup inside el; a field inside el that had focus
 * gets it back afterwards, found by its `data-k`, with its caret.
 * @param {HTMLElement} el
 * @param {() => void} change
 */
export function keepFocus(el, change) {
  const a = /** @type {any} */ (document.activeElement);
  let key = null;
  let start = null;
  let end = null;
  let dir = undefined;
  if (a && a !== document.body && el.contains(a) && a.dataset && a.dataset.k) {
    key = a.dataset.k;
    try {
      start = a.selectionStart;
      end = a.selectionEnd;
      dir = a.selectionDirection;
    } catch {
      start = null;
    }
  }
  change();
  if (key) {
    const n = /** @type {any} */ (el.querySelector(`[data-k="${CSS.escape(key)}"]`));
    if (n && n !== a) {
      restoring = true;
      try {
        n.focus({ preventScroll: true });
        if (start !== null && typeof n.setSelectionRange === 'function') n.setSelectionRange(start, end, dir);
      } catch {
        // a field that keeps no caret (a picker)
      } finally {
        restoring = false;
      }
    }
  }
}

/** Forgets what a part shows, so the next redraw draws it whatever the markup. */
export function forget(el) {
  if (el) /** @type {any} */ (el)._html = null;
}
