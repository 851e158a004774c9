// QR Code symbols (ISO/IEC 18004), byte mode only: everything we put in a QR
// code (UPI links, Wi-Fi, phone numbers, free text) is UTF-8 text, and one mode
// keeps the version choice predictable for the label sizes.
//
// qr(text, level)  -> { ok: true, size, version, level, mask, modules } where
//                     modules[y][x] is true for a dark module,
//                  or { ok: false, error } when the text does not fit version 40.
// qrSVG(qr, opts)  -> an SVG string of the symbol on a white background.

const LEVELS = ['L', 'M', 'Q', 'H'];
// The two format-information bits of each level, in the order of LEVELS.
const LEVEL_BITS = [1, 0, 3, 2];

// Error-correction codewords per block, by level then version (index 0 unused).
const ECC_PER_BLOCK = [
  [0, 7, 10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28, 28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30],
  [0, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26, 26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28],
  [0, 13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30, 28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30],
  [0, 17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28, 30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30],
];

// Number of error-correction blocks, by level then version (index 0 unused).
const BLOCKS = [
  [0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4, 4, 6, 6, 6, 6, 7, 8, 8, 9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25],
  [0, 1, 1, 1, 2, 2, 4, 4, 4, 5, 5, 5, 8, 9, 9, 10, 10, 11, 13, 14, 16, 17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49],
  [0, 1, 1, 2, 2, 4, 4, 6, 6, 8, 8, 8, 10, 12, 16, 12, 17, 16, 18, 21, 20, 23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68],
  [0, 1, 1, 2, 4, 4, 4, 5, 6, 8, 8, 11, 11, 16, 16, 18, 16, 19, 21, 25, 25, 25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81],
];

export const QR_TOO_LONG = 'Text too long for a QR code';

/** Modules left for data and error correction once every function pattern is placed. */
function rawDataModules(ver) {
  let n = (16 * ver + 128) * ver + 64;
  if (ver >= 2) {
    const align = Math.floor(ver / 7) + 2;
    n -= (25 * align - 10) * align - 55;
    if (ver >= 7) n -= 36;
  }
  return n;
}

function dataCodewords(ver, li) {
  return Math.floor(rawDataModules(ver) / 8) - ECC_PER_BLOCK[li][ver] * BLOCKS[li][ver];
}

/**
 * The most bytes a version holds at a level in byte mode.
 * @param {number} ver  1-40
 * @param {'L'|'M'|'Q'|'H'} level
 */
export function qrCapacity(ver, level) {
  const li = Math.max(0, LEVELS.indexOf(level));
  return Math.floor((dataCodewords(ver, li) * 8 - 4 - (ver < 10 ? 8 : 16)) / 8);
}

/** Centres of the alignment patterns along one axis. */
function alignmentPositions(ver) {
  if (ver === 1) return [];
  const count = Math.floor(ver / 7) + 2;
  const step = Math.floor((ver * 8 + count * 3 + 5) / (count * 4 - 4)) * 2;
  const out = [6];
  for (let pos = ver * 4 + 10; out.length < count; pos -= step) out.splice(1, 0, pos);
  return out;
}

// GF(256) with the QR polynomial x^8 + x^4 + x^3 + x^2 + 1.
const EXP = new Uint8Array(512);
const LOG = new Uint8Array(256);
{
  let x = 1;
  for (let i = 0; i < 255; i++) {
    EXP[i] = x;
    LOG[x] = i;
    x <<= 1;
    if (x & 0x100) x ^= 0x11d;
  }
  for (let i = 255; i < 512; i++) EXP[i] = EXP[i - 255];
}

function gfMul(a, b) {
  return a === 0 || b === 0 ? 0 : EXP[LOG[a] + LOG[b]];
}

/** Coefficients of (x - a^0)(x - a^1)...(x - a^(n-1)) without the leading 1. */
function rsGenerator(n) {
  const g = new Uint8Array(n);
  g[n - 1] = 1;
  let root = 1;
  for (let i = 0; i < n; i++) {
    for (let j = 0; j < n; j++) {
      g[j] = gfMul(g[j], root);
      if (j + 1 < n) g[j] ^= g[j + 1];
    }
    root = gfMul(root, 2);
  }
  return g;
}

function rsRemainder(data, gen) {
  const rem = new Uint8Array(gen.length);
  for (const b of data) {
    const factor = b ^ rem[0];
    rem.copyWithin(0, 1);
    rem[rem.length - 1] = 0;
    for (let i = 0; i < gen.length; i++) rem[i] ^= gfMul(gen[i], factor);
  }
  return rem;
}

/** Mode indicator, count, bytes, terminator and pad bytes, filling the version's data capacity. */
function dataBits(bytes, ver, capacity) {
  const bits = [];
  const put = (val, len) => {
    for (let i = len - 1; i >= 0; i--) bits.push((val >>> i) & 1);
  };
  put(0b0100, 4);
  put(bytes.length, ver < 10 ? 8 : 16);
  for (const b of bytes) put(b, 8);
  const capBits = capacity * 8;
  put(0, Math.min(4, capBits - bits.length));
  put(0, (8 - (bits.length % 8)) % 8);
  for (let pad = 0xec; bits.length < capBits; pad ^= 0xec ^ 0x11) put(pad, 8);
  const out = new Uint8Array(capacity);
  for (let i = 0; i < bits.length; i++) out[i >>> 3] |= bits[i] << (7 - (i & 7));
  return out;
}

/** Splits the data into blocks, adds each block's error correction and interleaves them. */
function codewords(data, ver, li) {
  const blocks = BLOCKS[li][ver];
  const eccLen = ECC_PER_BLOCK[li][ver];
  const raw = Math.floor(rawDataModules(ver) / 8);
  const shortBlocks = blocks - (raw % blocks);
  const shortLen = Math.floor(raw / blocks) - eccLen; // data bytes of a short block
  const gen = rsGenerator(eccLen);
  const dataBlocks = [];
  const eccBlocks = [];
  for (let i = 0, k = 0; i < blocks; i++) {
    const len = shortLen + (i < shortBlocks ? 0 : 1);
    const d = data.subarray(k, k + len);
    k += len;
    dataBlocks.push(d);
    eccBlocks.push(rsRemainder(d, gen));
  }
  const out = [];
  for (let i = 0; i <= shortLen; i++) {
    for (const d of dataBlocks) if (i < d.length) out.push(d[i]);
  }
  for (let i = 0; i < eccLen; i++) for (const e of eccBlocks) out.push(e[i]);
  return out;
}

/**
 * A grid with the function patterns drawn and marked as reserved. Grids are
 * flat, row after row, one byte per module (1 = dark).
 */
function frame(ver) {
  const size = ver * 4 + 17;
  const dark = new Uint8Array(size * size);
  const fixed = new Uint8Array(size * size);
  const set = (x, y, v) => {
    dark[y * size + x] = v ? 1 : 0;
    fixed[y * size + x] = 1;
  };
  for (let i = 0; i < size; i++) {
    set(6, i, i % 2 === 0);
    set(i, 6, i % 2 === 0);
  }
  for (const [cx, cy] of [[3, 3], [size - 4, 3], [3, size - 4]]) {
    for (let dy = -4; dy <= 4; dy++) {
      for (let dx = -4; dx <= 4; dx++) {
        const x = cx + dx;
        const y = cy + dy;
        if (x < 0 || y < 0 || x >= size || y >= size) continue;
        const d = Math.max(Math.abs(dx), Math.abs(dy));
        set(x, y, d !== 2 && d !== 4);
      }
    }
  }
  const pos = alignmentPositions(ver);
  const last = pos.length - 1;
  for (let i = 0; i <= last; i++) {
    for (let j = 0; j <= last; j++) {
      // The three corners already hold finder patterns.
      if ((i === 0 && j === 0) || (i === 0 && j === last) || (i === last && j === 0)) continue;
      for (let dy = -2; dy <= 2; dy++) {
        for (let dx = -2; dx <= 2; dx++) set(pos[i] + dx, pos[j] + dy, Math.max(Math.abs(dx), Math.abs(dy)) !== 1);
      }
    }
  }
  // Reserve the format areas now; their bits depend on the mask and are drawn later.
  drawFormat(size, 0, 0, set);
  if (ver >= 7) {
    let rem = ver;
    for (let i = 0; i < 12; i++) rem = (rem << 1) ^ ((rem >>> 11) * 0x1f25);
    const bits = (ver << 12) | rem;
    for (let i = 0; i < 18; i++) {
      const bit = ((bits >>> i) & 1) === 1;
      const a = size - 11 + (i % 3);
      const b = Math.floor(i / 3);
      set(a, b, bit);
      set(b, a, bit);
    }
  }
  return { size, dark, fixed };
}

function formatBits(levelBits, mask) {
  const data = (levelBits << 3) | mask;
  let rem = data;
  for (let i = 0; i < 10; i++) rem = (rem << 1) ^ ((rem >>> 9) * 0x537);
  return ((data << 10) | rem) ^ 0x5412;
}

/** Both copies of the format information, and the dark module beside the lower-left finder. */
function drawFormat(size, levelBits, mask, set) {
  const bits = formatBits(levelBits, mask);
  const bit = (i) => ((bits >>> i) & 1) === 1;
  for (let i = 0; i <= 5; i++) set(8, i, bit(i));
  set(8, 7, bit(6));
  set(8, 8, bit(7));
  set(7, 8, bit(8));
  for (let i = 9; i < 15; i++) set(14 - i, 8, bit(i));
  for (let i = 0; i < 8; i++) set(size - 1 - i, 8, bit(i));
  for (let i = 8; i < 15; i++) set(8, size - 15 + i, bit(i));
  set(8, size - 8, true);
}

/** Places the codewords in the two-column zigzag, skipping reserved modules. */
function placeData(f, words) {
  const { size, dark, fixed } = f;
  const total = words.length * 8;
  let i = 0;
  for (let right = size - 1; right >= 1; right -= 2) {
    if (right === 6) right = 5; // the vertical timing pattern is not part of any column pair
    const upward = ((right + 1) & 2) === 0;
    for (let v = 0; v < size; v++) {
      const y = upward ? size - 1 - v : v;
      for (let j = 0; j < 2; j++) {
        const k = y * size + right - j;
        if (fixed[k]) continue;
        if (i < total) dark[k] = (words[i >>> 3] >>> (7 - (i & 7))) & 1;
        i++; // remainder bits stay light
      }
    }
  }
}

const MASKS = [
  (x, y) => (x + y) % 2 === 0,
  (x, y) => y % 2 === 0,
  (x) => x % 3 === 0,
  (x, y) => (x + y) % 3 === 0,
  (x, y) => (Math.floor(x / 3) + Math.floor(y / 2)) % 2 === 0,
  (x, y) => ((x * y) % 2) + ((x * y) % 3) === 0,
  (x, y) => (((x * y) % 2) + ((x * y) % 3)) % 2 === 0,
  (x, y) => (((x + y) % 2) + ((x * y) % 3)) % 2 === 0,
];

/** Penalty of a flat grid (see qrPenalty). */
function penalty(g, size) {
  let score = 0;
  for (let a = 0; a < size; a++) {
    let runRow = 1;
    let runCol = 1;
    for (let b = 1; b <= size; b++) {
      if (b < size && g[a * size + b] === g[a * size + b - 1]) runRow++;
      else {
        if (runRow >= 5) score += runRow - 2;
        runRow = 1;
      }
      if (b < size && g[b * size + a] === g[(b - 1) * size + a]) runCol++;
      else {
        if (runCol >= 5) score += runCol - 2;
        runCol = 1;
      }
    }
  }
  let darkCount = 0;
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      const k = y * size + x;
      const c = g[k];
      darkCount += c;
      if (x + 1 < size && y + 1 < size && c === g[k + 1] && c === g[k + size] && c === g[k + size + 1]) score += 3;
    }
  }
  const total = size * size;
  const k = Math.ceil(Math.abs(darkCount * 20 - total * 10) / total) - 1;
  return score + k * 10;
}

/**
 * Penalty of a finished symbol: runs of five or more in rows and columns
 * (3, plus 1 per module beyond five), 2 x 2 blocks of one colour (3 each) and
 * the dark share's distance from half (10 per full 5 % step). The finder-like
 * pattern rule is deliberately left out.
 * @param {boolean[][]} modules
 */
export function qrPenalty(modules) {
  const size = modules.length;
  const g = new Uint8Array(size * size);
  for (let y = 0; y < size; y++) for (let x = 0; x < size; x++) g[y * size + x] = modules[y][x] ? 1 : 0;
  return penalty(g, size);
}

/**
 * Encodes text (as UTF-8, byte mode) at level "L", "M", "Q" or "H" (M when
 * another value is given). opts.mask (0-7) forces a mask instead of choosing
 * the one with the lowest penalty; opts.minVersion raises the smallest version.
 */
export function qr(text, level = 'M', opts = {}) {
  const li = LEVELS.includes(level) ? LEVELS.indexOf(level) : 1;
  const bytes = new TextEncoder().encode(String(text ?? ''));
  let ver = Math.max(1, Math.min(40, opts.minVersion | 0 || 1));
  for (; ver <= 40; ver++) {
    const need = 4 + (ver < 10 ? 8 : 16) + 8 * bytes.length;
    if (need <= dataCodewords(ver, li) * 8) break;
  }
  if (ver > 40) return { ok: false, error: QR_TOO_LONG };

  const words = codewords(dataBits(bytes, ver, dataCodewords(ver, li)), ver, li);
  const base = frame(ver);
  placeData(base, words);
  const { size, fixed } = base;

  const build = (mask) => {
    const g = base.dark.slice();
    const fn = MASKS[mask];
    for (let y = 0, k = 0; y < size; y++) {
      for (let x = 0; x < size; x++, k++) if (!fixed[k] && fn(x, y)) g[k] ^= 1;
    }
    drawFormat(size, LEVEL_BITS[li], mask, (x, y, v) => {
      g[y * size + x] = v ? 1 : 0;
    });
    return g;
  };

  let best = null;
  let bestMask = 0;
  if (Number.isInteger(opts.mask) && opts.mask >= 0 && opts.mask < 8) {
    bestMask = opts.mask;
    best = build(bestMask);
  } else {
    let bestScore = Infinity;
    for (let m = 0; m < 8; m++) {
      const cand = build(m);
      const s = penalty(cand, size);
      if (s < bestScore) {
        bestScore = s;
        best = cand;
        bestMask = m;
      }
    }
  }
  const modules = Array.from({ length: size }, (_, y) => Array.from(best.subarray(y * size, (y + 1) * size), (v) => v === 1));
  return { ok: true, size, version: ver, level: LEVELS[li], mask: bestMask, modules };
}

/**
 * Draws a symbol as SVG: a white square of (size + 2 x quiet) modules with the
 * dark modules as one path. opts: quiet (4), color ("#000"), px (a pixel width
 * and height; without it the SVG fills its box).
 */
export function qrSVG(code, opts = {}) {
  const quiet = Number.isFinite(opts.quiet) ? Math.max(0, opts.quiet) : 4;
  const color = /^#[0-9a-fA-F]{3,8}$|^[a-z]+$/.test(opts.color || '') ? opts.color : '#000';
  const side = code.size + quiet * 2;
  let d = '';
  for (let y = 0; y < code.size; y++) {
    const row = code.modules[y];
    for (let x = 0; x < code.size; x++) {
      if (!row[x]) continue;
      let end = x;
      while (end + 1 < code.size && row[end + 1]) end++;
      d += `M${x + quiet} ${y + quiet}h${end - x + 1}v1h${-(end - x + 1)}z`;
      x = end;
    }
  }
  const dims = opts.px > 0 ? ` width="${opts.px}" height="${opts.px}"` : '';
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${side} ${side}"${dims} shape-rendering="crispEdges">` +
    `<rect width="${side}" height="${side}" fill="#fff"/><path d="${d}" fill="${color}"/></svg>`
  );
}
