import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { qr, qrSVG, qrPenalty, qrCapacity, QR_TOO_LONG } from './qr.js';
import { readQrencode } from './testdata/qrencode.mjs';

const fixtures = JSON.parse(readFileSync(new URL('./testdata/qr-fixtures.json', import.meta.url), 'utf8'));
const asRows = (modules) => modules.map((r) => r.map((v) => (v ? 1 : 0)).join(''));

function hasQrencode() {
  try {
    execFileSync('qrencode', ['--version'], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

describe('QR symbols match the reference encoder', () => {
  // The reference encoder also weighs finder-like patterns when it picks a
  // mask, and we do not, so the mask is taken from its symbol; everything else
  // (version, data, error correction, interleaving, placement, format and
  // version information) must agree module for module.
  test('stored symbols: UPI links, short and long text, UTF-8, every level', () => {
    for (const f of fixtures) {
      const mine = qr(f.text, f.level, { mask: f.mask });
      assert.equal(mine.ok, true, f.text);
      assert.equal(mine.version, f.version, `version of ${f.text.slice(0, 30)}`);
      assert.deepEqual(asRows(mine.modules), f.rows, `${f.level} ${f.text.slice(0, 30)}`);
    }
  });

  test('where the reference encoder chose the mask we would choose, the whole symbol is the same', () => {
    const same = fixtures.filter((f) => qr(f.text, f.level).mask === f.mask);
    assert.ok(same.length >= 3, 'enough fixtures agree on the mask to check it');
    for (const f of same) assert.deepEqual(asRows(qr(f.text, f.level).modules), f.rows, f.text.slice(0, 30));
  });

  test('every version at level M, every third at L, Q and H, against qrencode run now', { skip: hasQrencode() ? false : 'qrencode is not installed (scripts/deps.sh installs it)' }, () => {
    const text = (len) => Array.from({ length: len }, (_, i) => String.fromCharCode(32 + ((i * 7919 + len * 31) % 95))).join('');
    // The longest text of each version: a wrong capacity makes qrencode choose another size.
    let tried = 0;
    for (const level of ['L', 'M', 'Q', 'H']) {
      for (let version = level === 'M' ? 1 : 1 + 'LQH'.indexOf(level); version <= 40; version += level === 'M' ? 1 : 3) {
        const t = text(qrCapacity(version, level));
        const ref = readQrencode(execFileSync, t, level);
        const mine = qr(t, level, { mask: ref.mask });
        assert.equal(mine.version, version, `${level} version ${version}`);
        assert.deepEqual(asRows(mine.modules), asRows(ref.modules), `${level} version ${version}`);
        tried++;
      }
    }
    assert.equal(tried, 40 + 14 + 13 + 13);
  });
});

describe('QR encoder', () => {
  test('capacity: the smallest version that holds the bytes, and a refusal past version 40', () => {
    const cases = [
      ['x'.repeat(14), 'M', 1],
      ['x'.repeat(15), 'M', 2],
      ['x'.repeat(17), 'L', 1],
      ['x'.repeat(7), 'H', 1],
      ['x'.repeat(8), 'H', 2],
      ['x'.repeat(2331), 'M', 40],
      ['₹'.repeat(4), 'M', 1], // 12 bytes of UTF-8
      ['₹'.repeat(5), 'M', 2],
    ];
    for (const [text, level, version] of cases) assert.equal(qr(text, level).version, version, `${text.length} chars at ${level}`);
    assert.deepEqual(qr('x'.repeat(2332), 'M'), { ok: false, error: QR_TOO_LONG });
    assert.deepEqual(qr('x'.repeat(2954), 'L'), { ok: false, error: 'Text too long for a QR code' });
    assert.equal(qr('hello', 'bogus').level, 'M', 'an unknown level is M');
    // Byte-mode capacities as the standard's table lists them.
    const table = [[1, 'L', 17], [1, 'H', 7], [9, 'M', 180], [10, 'M', 213], [27, 'Q', 805], [40, 'L', 2953], [40, 'M', 2331], [40, 'Q', 1663], [40, 'H', 1273]];
    for (const [v, level, bytes] of table) assert.equal(qrCapacity(v, level), bytes, `version ${v}-${level}`);
  });

  test('penalty: runs of five or more, 2 × 2 blocks and the dark share', () => {
    const grid = (n, fn) => Array.from({ length: n }, (_, y) => Array.from({ length: n }, (_, x) => fn(x, y)));
    // All dark 21 × 21: 42 runs of 21 (3 + 16 each), 400 blocks, 100 % dark (k = 9).
    assert.equal(qrPenalty(grid(21, () => true)), 42 * 19 + 400 * 3 + 90);
    assert.equal(qrPenalty(grid(21, (x, y) => (x + y) % 2 === 0)), 0, 'a checkerboard costs nothing');
    // One dark row of 10 across a checkerboard: a run of 10 (3 + 5), 55 % dark (k = 0).
    assert.equal(qrPenalty(grid(10, (x, y) => y === 0 || (x + y) % 2 === 0)), 8);
    // Upright stripes two wide: every column a run of 10 (3 + 5), rows change every
    // two modules (no runs), 5 × 9 blocks, 60 % dark (k = 1).
    assert.equal(qrPenalty(grid(10, (x) => x % 4 < 2)), 10 * 8 + 5 * 9 * 3 + 10);
    // Rows holding the finder-like 1:1:3:1:1 pattern beside four light modules cost nothing.
    const finderRow = [true, false, true, true, true, false, true, false, false, false, false];
    assert.equal(qrPenalty(grid(11, (x, y) => (y % 2 === 0 ? finderRow[x] : !finderRow[x]))), 0);
  });

  test('the mask chosen has the lowest penalty, the first one on a tie', () => {
    for (const [text, level] of [['upi://pay?pa=shop@upi&pn=Shop&am=123.45&cu=INR', 'M'], ['A', 'L'], ['x'.repeat(300), 'Q']]) {
      const scores = Array.from({ length: 8 }, (_, m) => qrPenalty(qr(text, level, { mask: m }).modules));
      const best = scores.indexOf(Math.min(...scores));
      assert.equal(qr(text, level).mask, best, text.slice(0, 20));
    }
  });
});

test('qrSVG draws exactly the dark modules inside the quiet zone on white', () => {
  const code = qr('upi://pay?pa=shop@upi&pn=Shop&am=123.45&cu=INR', 'M');
  const svg = qrSVG(code, { quiet: 2, px: 280 });
  const side = code.size + 4;
  assert.match(svg, new RegExp(`^<svg [^>]*viewBox="0 0 ${side} ${side}" width="280" height="280"`));
  assert.match(svg, new RegExp(`<rect width="${side}" height="${side}" fill="#fff"/>`));
  const d = /<path d="([^"]*)" fill="#000"\/>/.exec(svg)[1];
  const drawn = new Set();
  for (const [, x, y, w] of d.matchAll(/M(\d+) (\d+)h(\d+)v1h-\d+z/g)) {
    for (let i = 0; i < Number(w); i++) drawn.add(`${Number(x) + i - 2},${Number(y) - 2}`);
  }
  const dark = new Set();
  code.modules.forEach((row, y) => row.forEach((v, x) => v && dark.add(`${x},${y}`)));
  assert.deepEqual(drawn, dark);
  assert.match(qrSVG(code), new RegExp(`viewBox="0 0 ${code.size + 8} ${code.size + 8}"`), 'quiet zone of 4 by default');
  assert.match(qrSVG(code, { color: '"/><script>' }), /fill="#000"/, 'a colour that is not one is not written');
});
