// The program opens its own app window: a real Chromium in app mode on the
// program's own address, with the profile folder "window" in the data folder.
// A small wrapper adds what a machine without a screen needs (headless, and a
// DevTools port so the test can see which page the window shows).

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmod, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { CHROMIUM, CHROMIUM_ARGS, startServer } from './harness.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitFor(fn, ms, what) {
  const deadline = Date.now() + ms;
  for (;;) {
    const v = await fn().catch(() => null);
    if (v) return v;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(200);
  }
}

test('the app window opens the shop page in Chromium app mode', { skip: !existsSync(CHROMIUM) }, async () => {
  const tools = await mkdtemp(path.join(os.tmpdir(), 'parvelok-window-'));
  const wrapper = path.join(tools, 'browser');
  const argsFile = path.join(tools, 'args.txt');
  await writeFile(
    wrapper,
    `#!/bin/sh\nprintf '%s\\n' "$@" > '${argsFile}'\nexec '${CHROMIUM}' ${CHROMIUM_ARGS.join(' ')} --remote-debugging-port=0 "$@"\n`,
  );
  await chmod(wrapper, 0o755);

  const server = await startServer({ window: true, env: { ZR_RENDER_BROWSER: wrapper } });
  const profile = path.join(server.dataDir, 'window');
  try {
    const args = (await waitFor(() => readFile(argsFile, 'utf8'), 15000, 'the browser to start')).split('\n');
    assert.ok(args.includes(`--app=${server.url}`), args.join(' '));
    assert.ok(args.includes(`--user-data-dir=${profile}`), args.join(' '));
    assert.ok(!args.includes('--kiosk-printing'), 'silent printing is off by default');

    // Chromium writes its DevTools port into the profile; its page list shows
    // what the window loaded.
    const portFile = path.join(profile, 'DevToolsActivePort');
    const port = (await waitFor(() => readFile(portFile, 'utf8'), 20000, 'DevTools')).split('\n')[0];
    const page = await waitFor(async () => {
      const list = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
      return list.find((p) => p.type === 'page' && p.url === server.url && /Parvelok/.test(p.title));
    }, 20000, 'the shop page in the window');
    assert.equal(page.url, server.url);
  } finally {
    // The window outlives the program, as a shopkeeper's would; close it here.
    try {
      execFileSync('pkill', ['-f', '--', `--user-data-dir=${profile}`]);
    } catch {
      // already gone
    }
    await server.stop();
    await rm(tools, { recursive: true, force: true });
  }
});
