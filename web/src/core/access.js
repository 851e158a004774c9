// Permission and feature questions as screens ask them, answered from the
// signed-in person and the shop's settings.

import { S, session } from './state.js';
import { roleCan, featOn, deniedText } from './perms.js';
import { personStamp } from '../lib/records.js';
import { toast } from './toast.js';

/** The role of the person signed in; null in the preview, where nobody is. */
export const myRole = () => (session.me ? session.me.role : null);

/** @param {string} key */
export const can = (key) => roleCan(myRole(), S.settings.perms, key);

/** @param {string} key */
export const feat = (key) => featOn(S.settings, key);

/** Shows the refusal for a permission; returns false so callers can `return denied(k)`. */
export function denied(key) {
  toast(deniedText(key), true);
  return false;
}

/** Who did it, as documents record it. */
export const meStamp = () => personStamp(session.me);

/** What navigation needs to know about the person and the mode. */
export const access = () => ({ can, server: S.mode === 'server', role: myRole() });
