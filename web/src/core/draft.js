// The bill being made survives a reload in this browser ("billing.v1.draft").

import { pref } from './prefs.js';
import { ymd } from '../lib/dates.js';

export const DRAFT_KEY = 'billing.v1.draft';

/** The saved draft, or a new empty bill; a draft without a date is dated today. */
export function readDraft() {
  const d = pref(DRAFT_KEY, null);
  const bill = d && typeof d === 'object' && !Array.isArray(d) ? d : { mode: 'retail', lines: [], customerId: '' };
  if (!Array.isArray(bill.lines)) bill.lines = [];
  if (!bill.date) bill.date = ymd(new Date());
  return bill;
}
