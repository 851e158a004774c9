// Parking a bill while the next customer is served, taking it back, and
// clearing the bill on screen.

import { S } from '../../core/state.js';
import { toast } from '../../core/toast.js';
import { confirmBox } from '../../core/modal.js';
import { heldLabel, pushHeld, resumeFrom } from '../../lib/cart.js';
import { calcNow, customerOf, readHeld, writeHeld, startNew, saveDraft, normalise } from './bill-state.js';

const labelOf = (bill) => heldLabel(customerOf(bill.customerId)?.name || '', calcNow(bill).total);

// A bill whose invoice is written but whose stock, balance or points writes
// are still pending must stay on screen until F9 finishes them: holding or
// clearing it would drop those writes and leave the books short.
const UNFINISHED = 'This bill is saved but not finished. Press F9 to finish it first.';
function unfinished() {
  if (!S.bill.savedAs) return false;
  toast(UNFINISHED, true);
  return true;
}

/** @param {() => void} shown  redraws the screen after the bill changed */
export function holdBill(shown) {
  if (unfinished()) return;
  if (!S.bill.lines.length) {
    toast('Nothing to hold');
    return;
  }
  writeHeld(pushHeld(readHeld(), { label: labelOf(S.bill), bill: S.bill }));
  startNew(S.bill.mode);
  shown();
  toast('Bill held. Tap it at the top to resume.');
}

/** @param {number} index @param {() => void} shown */
export function resumeHeld(index, shown) {
  const r = resumeFrom(readHeld(), index, S.bill, labelOf(S.bill));
  if (!r) return;
  writeHeld(r.list);
  S.bill = normalise(r.bill);
  saveDraft();
  shown();
}

/** @param {() => void} shown */
export async function clearBill(shown) {
  if (unfinished()) return;
  if (S.bill.lines.length && !(await confirmBox('Clear this bill?', 'All items on the current bill will be removed.', 'Clear', true))) return;
  startNew(S.bill.mode);
  shown();
}
