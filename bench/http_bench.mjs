// The document API under load: /api/doc with wrk over 50 keep-alive
// connections, once alone and once with 200 event streams open, and how long
// one write takes to reach all 200 streams. Run by bench/run.sh.

import { execFileSync } from 'node:child_process';
import http from 'node:http';
import { startServer } from '../tests/e2e/harness.mjs';

const STREAMS = 200;

function wrk(url, token) {
  const out = execFileSync('wrk', ['-t2', '-c50', '-d8s', '-H', `X-Token: ${token}`, url], {
    encoding: 'utf8',
  });
  const m = out.match(/Requests\/sec:\s+([\d.]+)/);
  if (!m) throw new Error(`wrk printed no rate:\n${out}`);
  const errors = out.match(/Non-2xx or 3xx responses: (\d+)/);
  if (errors) throw new Error(`wrk saw ${errors[1]} failed answers`);
  return Number(m[1]);
}

// Opens one event stream; resolves once ": hello" arrived. onData gets every chunk.
function openStream(base, token, onData) {
  return new Promise((resolve, reject) => {
    const req = http.get(`${base}api/events?t=${token}`, { agent: false }, (res) => {
      if (res.statusCode !== 200) return reject(new Error(`events answered ${res.statusCode}`));
      res.setEncoding('utf8');
      let hello = false;
      res.on('data', (chunk) => {
        if (!hello && chunk.includes(': hello')) {
          hello = true;
          resolve(req);
        }
        onData(chunk);
      });
    });
    req.on('error', reject);
  });
}

// A POST on a connection of its own: the pooled one may have idled out during wrk.
function post(base, path, body, token) {
  return new Promise((resolve, reject) => {
    const data = JSON.stringify(body);
    const req = http.request(`${base}api/${path}`, {
      method: 'POST', agent: false,
      headers: { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(data), 'X-Token': token },
    }, (res) => {
      res.resume();
      res.on('end', () => (res.statusCode === 200 ? resolve() : reject(new Error(`${path} answered ${res.statusCode}`))));
    });
    req.on('error', reject);
    req.end(data);
  });
}

const server = await startServer();
try {
  const { token } = await server.api('setup', { name: 'Bench Owner', pin: '1234' });
  await server.api('put', { c: 'products', i: 'p1', d: { name: 'Tea 250g', price: 120, stock: 40 } }, token);
  const docURL = `${server.url}api/doc?c=products&i=p1`;

  // Best of two runs: the machine's other work shows up as noise, not as ours.
  const alone = Math.max(wrk(docURL, token), wrk(docURL, token));

  let waiting = null;
  let seen = 0;
  const onData = (chunk) => {
    if (waiting && chunk.includes('"i":"fanout"')) {
      seen++;
      if (seen === STREAMS) waiting();
    }
  };
  const streams = [];
  for (let k = 0; k < STREAMS; k++) streams.push(await openStream(server.url, token, onData));

  const withStreams = Math.max(wrk(docURL, token), wrk(docURL, token));

  const times = [];
  for (let round = 0; round < 5; round++) {
    seen = 0;
    const reached = new Promise((r) => (waiting = r));
    const t0 = performance.now();
    await post(server.url, 'put', { c: 'products', i: 'fanout', d: { name: `x${round}` } }, token);
    await reached;
    times.push(performance.now() - t0);
    waiting = null;
  }
  times.sort((a, b) => a - b);
  const fanoutMs = times[2];

  for (const s of streams) s.destroy();

  const row = (what, got, goal, ok) => console.log(`${ok ? 'met   ' : 'MISSED'} ${what}: ${got} (goal ${goal})`);
  row('/api/doc, 50 connections', `${alone.toFixed(0)} req/s`, '>= 10000 req/s', alone >= 10000);
  row(`/api/doc with ${STREAMS} event streams open`, `${withStreams.toFixed(0)} req/s, ratio ${(withStreams / alone).toFixed(2)} of alone`, 'no slow-down', withStreams >= 0.9 * alone);
  row(`one write reaches all ${STREAMS} streams (median of 5)`, `${fanoutMs.toFixed(1)} ms, all: ${times.map((t) => t.toFixed(0)).join(', ')}`, '<= 100 ms', fanoutMs <= 100);
} finally {
  await server.stop();
}
