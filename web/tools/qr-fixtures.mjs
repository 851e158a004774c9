// Writes web/src/lib/testdata/qr-fixtures.json: QR symbols made by the
// reference encoder `qrencode` (Debian package qrencode), which the page's own
// encoder is tested against. Run again only to add cases:
//
//   node web/tools/qr-fixtures.mjs

import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { readQrencode } from '../src/lib/testdata/qrencode.mjs';

const OUT = path.join(path.dirname(fileURLToPath(import.meta.url)), '../src/lib/testdata/qr-fixtures.json');

const long = 'Parvelok bill INV/25-26/0042 for Asha Traders, Ahmedabad: 12 items, total 4,567.89, paid by UPI. ';
const CASES = [
  ['upi://pay?pa=shop@upi&pn=Shop&am=123.45&cu=INR', 'M'],
  ['upi://pay?pa=ramesh.stores%40okaxis&pn=Ramesh%20General%20Stores&am=1234.50&cu=INR&tn=Bill%20Ramesh%20General%20Stores', 'M'],
  ['A', 'M'],
  ['8901725121624', 'M'],
  ['WIFI:T:WPA;S:Shop\\;WiFi;P:secret123;;', 'Q'],
  ['दुकान ₹250 — धन्यवाद', 'M'],
  [long.repeat(2).slice(0, 180), 'M'],
  [long.repeat(4).slice(0, 330), 'M'],
  [long.repeat(3).slice(0, 250), 'L'],
  [long.slice(0, 60), 'H'],
];

const fixtures = CASES.map(([text, level]) => {
  const m = readQrencode(execFileSync, text, level);
  return { text, level, version: (m.modules.length - 17) / 4, mask: m.mask, rows: m.modules.map((r) => r.map((v) => (v ? 1 : 0)).join('')) };
});
writeFileSync(OUT, `${JSON.stringify(fixtures, null, 1)}\n`);
console.log(`wrote ${fixtures.length} symbols to ${OUT}`);
