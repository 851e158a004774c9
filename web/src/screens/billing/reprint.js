// F10 and "Reprint last bill": the last bill saved on this counter, printed
// again (or shown, on a counter that cannot print yet).

import { S } from '../../core/state.js';
import { pref } from '../../core/prefs.js';
import { toast } from '../../core/toast.js';
import { runAction } from '../../core/registry.js';
import { showSaved } from './saved-dialog.js';

/** F10 and the header button: the last bill saved on this counter, again. */
export async function reprintLast() {
  const id = pref('zr.lastBill', '');
  if (!id) {
    toast('No bill saved on this counter yet', true);
    return;
  }
  let doc = null;
  try {
    doc = await S.store.get('invoices', String(id));
  } catch (e) {
    toast(e && e.message ? e.message : String(e), true);
    return;
  }
  if (!doc) {
    toast('The last bill was not found', true);
    return;
  }
  if (runAction('printInvoice', doc)) toast(`Printing ${doc.no}`);
  else if (!runAction('showInvoice', doc)) showSaved(doc);
}
