// Calls to the main computer's HTTP API. Every call carries the session token
// and this browser's device; a 401 means the session ended (logout elsewhere,
// user disabled), so the page forgets the token and goes back to sign-in.

import { session } from './state.js';
import { deviceId, setPref } from './prefs.js';

export const OFFLINE_MSG = 'Cannot reach the main computer. Is Parvelok running on it?';

export class ApiError extends Error {
  /** @param {number} status @param {string} code @param {string} message */
  constructor(status, code, message) {
    super(message);
    this.status = status;
    this.code = code;
  }
}

let reloading = false;

/**
 * @param {string} path  after "/api/", with its query
 * @param {any} [body]  POST as JSON when given, else GET
 * @param {string} [method]
 */
export async function api(path, body, method) {
  const init = {
    method: method || (body === undefined ? 'GET' : 'POST'),
    cache: 'no-store',
    headers: { 'Content-Type': 'application/json', 'X-Token': session.token || '', 'X-Device': deviceId() },
  };
  if (body !== undefined) init.body = JSON.stringify(body);
  let res;
  try {
    res = await fetch(`/api/${path}`, init);
  } catch {
    throw new ApiError(0, 'offline', OFFLINE_MSG);
  }
  let data = null;
  try {
    data = await res.json();
  } catch {
    data = null;
  }
  if (!res.ok) {
    if (res.status === 401 && path !== 'login') endSession();
    const code = data && typeof data.error === 'string' && data.error ? data.error : 'error';
    const msg = data && typeof data.message === 'string' && data.message ? data.message : `Error ${res.status}`;
    throw new ApiError(res.status, code, msg);
  }
  return data;
}

/** Forgets the session and goes back to sign-in. */
export function endSession() {
  session.token = '';
  setPref('zr.token', '');
  if (reloading) return;
  reloading = true;
  setTimeout(() => location.reload(), 600);
}
