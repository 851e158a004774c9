// The panel of a screen that is not part of this version yet. It says so
// plainly and shows nothing else: no sample figures, no empty forms.

import { esc } from '../lib/text.js';

/** @param {string} label  the screen's name */
export function comingHtml(label) {
  return `<section class="coming card">
<h1>${esc(label)}</h1>
<p>This screen is not ready yet. It comes in a later update of Parvelok.</p>
</section>`;
}
