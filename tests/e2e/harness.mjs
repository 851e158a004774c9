// Shared pieces of the end-to-end tests: a real parvelok on a free loopback
// port with its own temporary data folder, a real Chromium with a fresh
// profile, fixtures that seed users and sign a page in through the API, and a
// keyboard-wedge scanner.

import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
export const PROGRAM = process.env.PARVELOK_BIN || path.join(ROOT, 'build', 'parvelok');
export const WEB_DIR = path.join(ROOT, 'build', 'web');
export const PAGE_FILE_URL = pathToFileURL(path.join(WEB_DIR, 'index.html')).href;
export const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';

const live = new Set();
process.on('exit', () => {
  for (const child of live) child.kill('SIGKILL');
});

/** A port nobody listens on right now. */
export function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.unref();
    s.on('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = /** @type {net.AddressInfo} */ (s.address());
      s.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/**
 * Starts the program with a fresh data folder; resolves once /api/ping answers.
 * With `window`, the program opens its app window as it does for a shopkeeper.
 * @param {{env?: Record<string, string>, timeoutMs?: number, window?: boolean}} [o]
 */
export async function startServer(o = {}) {
  if (!existsSync(PROGRAM)) throw new Error(`${PROGRAM} is missing: build it first (make build)`);
  const dataDir = await mkdtemp(path.join(os.tmpdir(), 'parvelok-e2e-'));
  const port = await freePort();
  const url = `http://127.0.0.1:${port}/`;
  const args = ['-port', String(port), '-data', dataDir];
  if (!o.window) args.push('-nowindow');
  const child = spawn(PROGRAM, args, {
    env: { ...process.env, ZR_LISTEN_ADDR: '127.0.0.1', ZR_WEB_DIR: WEB_DIR, ...o.env },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  live.add(child);
  let log = '';
  child.stderr.on('data', (b) => {
    log = (log + b.toString()).slice(-8000);
  });
  const exited = new Promise((r) => child.once('exit', (code) => r(code)));
  const deadline = Date.now() + (o.timeoutMs || 15000);
  for (;;) {
    if (child.exitCode !== null) throw new Error(`parvelok ended at start (${child.exitCode}):\n${log}`);
    try {
      const r = await fetch(`${url}api/ping`);
      if ((await r.json()).app === 'parvelok') break;
    } catch {
      // not listening yet
    }
    if (Date.now() > deadline) {
      child.kill('SIGKILL');
      throw new Error(`parvelok did not answer /api/ping within the time:\n${log}`);
    }
    await sleep(50);
  }
  const server = {
    url,
    port,
    dataDir,
    log: () => log,
    /** Calls the API as a page would; answers {status, body}. */
    async call(p, body, token = '') {
      const r = await fetch(`${url}api/${p}`, {
        method: body === undefined ? 'GET' : 'POST',
        headers: { 'Content-Type': 'application/json', 'X-Token': token },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      let json = null;
      try {
        json = await r.json();
      } catch {
        json = null;
      }
      return { status: r.status, body: json };
    },
    /** Like call, but a refusal fails the test with the server's message. */
    async api(p, body, token = '') {
      const r = await server.call(p, body, token);
      if (r.status >= 400) throw new Error(`${p} answered ${r.status}: ${JSON.stringify(r.body)}`);
      return r.body;
    },
    async stop() {
      if (child.exitCode === null) {
        child.kill('SIGTERM');
        const t = setTimeout(() => child.kill('SIGKILL'), 5000);
        await exited;
        clearTimeout(t);
      }
      live.delete(child);
      await rm(dataDir, { recursive: true, force: true });
    },
  };
  return server;
}

export const CHROMIUM_ARGS = [
  '--headless=new',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

/**
 * A Chromium with its own fresh profile, like one counter's browser. Pages of
 * one browser share local storage (and so the session), as tabs do.
 * @param {{viewport?: {width: number, height: number}}} [o]
 */
export async function openBrowser(o = {}) {
  const profile = await mkdtemp(path.join(os.tmpdir(), 'parvelok-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: false, // --headless=new below: the full browser, as shops run it
    args: CHROMIUM_ARGS,
    viewport: o.viewport || { width: 1280, height: 800 },
  });
  const errors = [];
  const watch = (page) => {
    page.on('pageerror', (e) => errors.push(e.message));
  };
  context.on('page', watch);
  for (const p of context.pages()) watch(p);
  return {
    context,
    /** Script errors any page of this browser raised. */
    errors,
    async newPage() {
      const pages = context.pages();
      // the persistent context starts with one blank tab: use it first
      if (pages.length === 1 && pages[0].url() === 'about:blank' && !pages[0].__used) {
        pages[0].__used = true;
        return pages[0];
      }
      return context.newPage();
    },
    async close() {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}

/**
 * Creates the shop's first owner and any further users through the API.
 * @param {Awaited<ReturnType<typeof startServer>>} server
 * @param {{owner?: {name: string, pin: string}, users?: {name: string, role: string, pin: string}[], shopName?: string}} [o]
 * @returns {Promise<{token: string, owner: {id: string, name: string, pin: string}, users: {id: string, name: string, role: string, pin: string}[]}>}
 */
export async function seedShop(server, o = {}) {
  const owner = o.owner || { name: 'Meena Shah', pin: '4321' };
  const setup = await server.api('setup', { name: owner.name, pin: owner.pin });
  const token = setup.token;
  await server.api('put', { c: 'meta', i: 'settings', d: { shopName: o.shopName || 'Shah General Stores' } }, token);
  const users = [];
  for (const [n, u] of (o.users || []).entries()) {
    const id = `u${Date.now().toString(36)}${n}`;
    await server.api('put', { c: 'users', i: id, d: { name: u.name, role: u.role, active: true, createdAt: Date.now() } }, token);
    await server.api('pin', { userId: id, pin: u.pin }, token);
    users.push({ id, ...u });
  }
  return { token, owner: { id: setup.me.id, name: owner.name, pin: owner.pin }, users };
}

/** Signs a page in without the PIN pad: logs in through the API and stores the token. */
export async function signIn(page, server, userId, pin) {
  const { token } = await server.api('login', { id: userId, pin });
  await page.goto(server.url);
  await page.evaluate((t) => localStorage.setItem('zr.token', JSON.stringify(t)), token);
  await page.reload();
  await page.waitForSelector('.frame .nav');
  return token;
}

/**
 * A counter's browser signed in as the shop's owner and showing the billing
 * screen, its data loaded from the main computer.
 */
export async function openBilling(server, shop) {
  const browser = await openBrowser({ viewport: { width: 1366, height: 860 } });
  const page = await browser.newPage();
  await signIn(page, server, shop.owner.id, shop.owner.pin);
  await page.goto(`${server.url}#bill`);
  await page.waitForSelector('[data-bill-search]');
  await page.locator('.sync', { hasText: 'Saved on main computer' }).waitFor();
  return { browser, page };
}

const sessions = new WeakMap();

/**
 * A keyboard-wedge scanner: the code's keys 4 ms apart, then Enter (or Tab).
 * The keys carry their own times, as a scanner's keys do, so a busy test
 * machine delivering them late does not turn a scan into typing.
 */
export async function scan(page, code, end = 'Enter') {
  let cdp = sessions.get(page);
  if (!cdp) sessions.set(page, (cdp = await page.context().newCDPSession(page)));
  const key = (type, k, t) => cdp.send('Input.dispatchKeyEvent', { type, ...k, timestamp: t });
  let t = Date.now() / 1000;
  for (const ch of code) {
    await key('keyDown', { key: ch, text: ch, unmodifiedText: ch }, t);
    await key('keyUp', { key: ch }, t + 0.001);
    t += 0.004;
  }
  const k = end === 'Enter' ? { key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13 } : { key: 'Tab', code: 'Tab', windowsVirtualKeyCode: 9 };
  await key(end === 'Enter' ? 'keyDown' : 'rawKeyDown', end === 'Enter' ? { ...k, text: '\r' } : k, t);
  await key('keyUp', k, t + 0.001);
}

/** Clicks the PIN pad's keys for each digit. */
export async function typePin(page, pin) {
  for (const d of pin) await page.click(`.pad-key[data-key="${d}"]`);
}

/**
 * The visible texts with letters a page shows that stayed English: what the
 * screen language missed. Names we never translate (data-notr) are left out.
 */
export function untranslated(page) {
  return page.evaluate(() => {
    // English left in a text: Latin words beyond the names every language keeps,
    // in a text with no Devanagari or Gujarati at all (a translation may carry a name)
    const english = (t) => /[A-Za-z]{2,}/.test(t.replace(/\b(Parvelok|UPI|F1|PIN|QR|WhatsApp)\b/g, '')) && !/[\u0900-\u0AFF]/.test(t);
    const out = [];
    const w = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let n = w.nextNode(); n; n = w.nextNode()) {
      const el = n.parentElement;
      if (!el || el.closest('[data-notr], script, style, .iv, .lb')) continue;
      if (!el.getClientRects().length) continue;
      const t = n.data.replace(/\s+/g, ' ').trim();
      if (english(t)) out.push(t);
    }
    for (const el of document.querySelectorAll('[placeholder]')) {
      const t = el.getAttribute('placeholder');
      if (english(t) && !el.closest('[data-notr]')) out.push(`placeholder: ${t}`);
    }
    return out;
  });
}
