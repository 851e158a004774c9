// How long the bill arithmetic takes on a big bill. The billing screen runs it
// on every keystroke, so a 200-line bill must stay well under 5 ms.
//
//   node bench/calc_bench.mjs [lines]

import { calcBill, billCalc } from '../web/src/lib/calc.js';
import { withDefaults } from '../web/src/lib/settings.js';

const LINES = Number(process.argv[2]) || 200;
const GOAL_MS = 5;
const RATES = [0, 0.25, 3, 5, 12, 18, 28, 40];

const products = new Map();
const lines = [];
for (let i = 0; i < LINES; i++) {
  const id = `p${i}`;
  const retail = 10 + ((i * 37) % 990) + 0.5;
  products.set(id, { id, name: `Item ${i}`, retail, gst: RATES[i % RATES.length], category: `cat${i % 7}`, brand: `brand${i % 11}` });
  lines.push({ pid: id, name: `Item ${i}`, qty: 1 + (i % 5), factor: 1, rate: retail, gst: RATES[i % RATES.length], disc: i % 9 === 0 ? 5 : '' });
}
const offers = [
  { id: 'o1', type: 'category', name: 'Cat 3', target: 'cat3', pct: 10 },
  { id: 'o2', type: 'brand', name: 'Brand 5', target: 'brand5', pct: 12 },
  { id: 'o3', type: 'combo', name: 'Pair', items: [{ pid: 'p1' }, { pid: 'p2' }], price: 100 },
  { id: 'o4', type: 'coupon', code: 'SAVE5', pct: 5 },
];
const customers = new Map([['c1', { id: 'c1', name: 'Asha', state: '27', points: 1000 }]]);
const settings = withDefaults({ loyalty: { on: true, value: 1 } });
const ctx = { settings, productOf: (id) => products.get(id), customerOf: (id) => customers.get(id), offers, today: '2025-06-15' };
const bill = { mode: 'retail', customerId: 'c1', lines, billDisc: 50, points: 100, coupon: 'SAVE5' };
const opts = { inclusive: true, billDisc: 50, interstate: false, roundOff: true, gstOn: true };

/**
 * Median and 95th percentile of many timed runs after a warm-up, and the
 * processor time per run (which a busy machine's other work does not inflate).
 */
function measure(fn, runs = 2000) {
  for (let i = 0; i < 200; i++) fn();
  const t = [];
  const cpu0 = process.cpuUsage();
  for (let i = 0; i < runs; i++) {
    const s = performance.now();
    fn();
    t.push(performance.now() - s);
  }
  const cpu = process.cpuUsage(cpu0);
  t.sort((a, b) => a - b);
  return { median: t[Math.floor(runs / 2)], p95: t[Math.floor(runs * 0.95)], cpu: (cpu.user + cpu.system) / 1000 / runs };
}

const fmt = (ms) => `${ms.toFixed(3)} ms`;
const rows = [
  ['calcBill', measure(() => calcBill(lines, opts))],
  ['billCalc (offers, combo, coupon, points)', measure(() => billCalc(bill, ctx))],
];
console.log(`bill of ${LINES} lines, goal under ${GOAL_MS} ms`);
for (const [name, r] of rows) {
  console.log(`${name.padEnd(42)} median ${fmt(r.median)}  p95 ${fmt(r.p95)}  cpu/run ${fmt(r.cpu)}  ${r.median < GOAL_MS ? 'ok' : 'SLOW'}`);
}
