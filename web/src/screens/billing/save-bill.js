// `saveBill`: the save procedure of save-flow.js wired to this page: the
// page's store and lists, the signed-in person, the dialogs, the customer
// display, and the hooks later screens provide (invoice view, printing, cash
// drawer, e-mail) through registered actions, each doing nothing until its
// screen exists.

import { S, session } from '../../core/state.js';
import { can, feat, myRole } from '../../core/access.js';
import { toast } from '../../core/toast.js';
import { pref, setPref } from '../../core/prefs.js';
import { runAction, hasAction } from '../../core/registry.js';
import { raiseAlert } from '../../core/alerts.js';
import { pointsEarned } from '../../lib/loyalty.js';
import { productOf, customerOf, userOf, calcNow, sellingLoc, branchState, saveDraft, startNew } from './bill-state.js';
import { allocateBatches, returnBatches } from './batches.js';
import { askApproval } from './approval.js';
import { sendDisplay } from './customer-display.js';
import { upiCollect } from './upi-screen.js';
import { confirmOverLimit } from './limit-prompt.js';
import { showSaved } from './saved-dialog.js';
import { createSaveFlow } from './save-flow.js';
import { autoEmailTo } from './invoice-doc.js';

/** Without a screen's own hooks (a save started elsewhere): keep the draft, start anew. */
const plainHooks = {
  saving(on) {
    S.saving = on;
  },
  saveDraft,
  changed: saveDraft,
  startNew,
};

let hooks = plainHooks;

function refuse(msg, focus) {
  toast(msg, true);
  if (focus === 'customer') {
    const pick = /** @type {HTMLElement|null} */ (document.querySelector('[data-customer-pick]'));
    if (pick) setTimeout(() => pick.focus(), 0);
  }
}

const flow = createSaveFlow({
  get db() {
    return S.store;
  },
  bill: () => S.bill,
  settings: () => S.settings,
  who: () => ({ role: myRole(), me: session.me, server: S.mode === 'server' }),
  can,
  feat,
  calc: calcNow,
  productOf,
  customerOf,
  userOf,
  place: () => ({ settings: S.settings, branch: branchState(), saved: pref('zr.loc', null), productOf }),
  loc: sellingLoc,
  pointsEarned: (total, hasCustomer) => pointsEarned(total, hasCustomer, S.settings),
  now: () => new Date(),
  batches: {
    allocate: (pid, qty) => allocateBatches(pid, qty, S.store),
    giveBack: (records, qty) => returnBatches(records, qty, S.store),
  },
  ui: { refuse, askApproval, confirmOverLimit, upiCollect },
  get screen() {
    return hooks;
  },
  after: {
    lastBill: (id) => setPref('zr.lastBill', id),
    shown(doc) {
      if (!runAction('showInvoice', doc, { justSaved: true })) showSaved(doc);
    },
    display: sendDisplay,
    // The drawer opens through the receipt printer; until printing exists there is none to open.
    drawer: () => runAction('openDrawer'),
    alert: (type, text, ref) => {
      raiseAlert(type, text, ref);
    },
    print(doc) {
      runAction('printInvoice', doc, { paper: doc.shop?.paper });
    },
    email(doc) {
      if (!hasAction('emailBill')) return;
      const to = autoEmailTo(doc, S.settings, {
        server: S.mode === 'server',
        emailOn: !!session.state?.emailOn,
        customer: customerOf(doc.customerId) || null,
      });
      if (to) runAction('emailBill', doc, to);
    },
  },
});

/**
 * Saves the bill on screen (F9, the "Save bill" button, Enter in the received
 * field). A bill whose invoice is already written is finished, never written
 * again.
 * @param {typeof plainHooks} [screen]  how the billing screen wants to be told
 */
export function saveBill(screen) {
  hooks = screen || plainHooks;
  return flow();
}
