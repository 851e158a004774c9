// Draws the app icon (a shop front under a striped awning on the brand navy) and
// writes web/icons/icon-32.png, icon-192.png and icon-512.png.
//
//   node web/tools/make-icons.mjs
//
// Shapes live in a unit square and are sampled 4x4 per pixel, so every size is
// drawn from the same description and stays smooth without an image library.

import { writeFileSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

const NAVY = [0x1b, 0x24, 0x40];
const SAFFRON = [0xf5, 0x9e, 0x0b];
const CREAM = [0xff, 0xf8, 0xe7];
const WALL = [0xe8, 0xec, 0xf7];
const GLASS = [0x5b, 0x6b, 0x9e];

const rect = (x0, y0, x1, y1) => (x, y) => x >= x0 && x < x1 && y >= y0 && y < y1;
const circle = (cx, cy, r) => (x, y) => (x - cx) ** 2 + (y - cy) ** 2 <= r * r;
const and = (a, b) => (x, y) => a(x, y) && b(x, y);

function roundRect(x0, y0, x1, y1, r) {
  return (x, y) => {
    if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
    const cx = Math.min(Math.max(x, x0 + r), x1 - r);
    const cy = Math.min(Math.max(y, y0 + r), y1 - r);
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r;
  };
}

/** Painter's order: later layers cover earlier ones. */
function layers() {
  const out = [
    [roundRect(0, 0, 1, 1, 0.2), NAVY],
    [rect(0.22, 0.38, 0.78, 0.8), WALL],
    [rect(0.28, 0.5, 0.4, 0.64), GLASS],
    [rect(0.6, 0.5, 0.72, 0.64), GLASS],
    [rect(0.44, 0.52, 0.56, 0.8), NAVY],
  ];
  const x0 = 0.15;
  const w = (0.85 - x0) / 5;
  for (let i = 0; i < 5; i++) {
    const colour = i % 2 ? CREAM : SAFFRON;
    out.push([rect(x0 + i * w, 0.22, x0 + (i + 1) * w, 0.4), colour]);
    out.push([and(circle(x0 + (i + 0.5) * w, 0.4, w / 2), rect(0, 0.4, 1, 1)), colour]);
  }
  out.push([roundRect(0.12, 0.18, 0.88, 0.23, 0.02), SAFFRON]);
  out.push([roundRect(0.14, 0.8, 0.86, 0.84, 0.015), SAFFRON]);
  return out;
}

/** RGBA pixels of the icon at `size` x `size`. */
export function drawIcon(size) {
  const shapes = layers();
  const px = Buffer.alloc(size * size * 4);
  const N = 4;
  for (let py = 0; py < size; py++) {
    for (let pxX = 0; pxX < size; pxX++) {
      let r = 0, g = 0, b = 0, a = 0;
      for (let sy = 0; sy < N; sy++) {
        for (let sx = 0; sx < N; sx++) {
          const x = (pxX + (sx + 0.5) / N) / size;
          const y = (py + (sy + 0.5) / N) / size;
          for (let k = shapes.length - 1; k >= 0; k--) {
            if (shapes[k][0](x, y)) {
              const c = shapes[k][1];
              r += c[0]; g += c[1]; b += c[2]; a += 1;
              break;
            }
          }
        }
      }
      const o = (py * size + pxX) * 4;
      if (a > 0) {
        px[o] = Math.round(r / a);
        px[o + 1] = Math.round(g / a);
        px[o + 2] = Math.round(b / a);
      }
      px[o + 3] = Math.round((255 * a) / (N * N));
    }
  }
  return px;
}

const CRC_TABLE = (() => {
  const t = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c >>> 0;
  }
  return t;
})();

function crc32(buf) {
  let c = 0xffffffff;
  for (const byte of buf) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}

/** A truecolour-with-alpha PNG of RGBA pixels; every row uses filter 0. */
export function encodePng(width, height, rgba) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8; // bits per channel
  ihdr[9] = 6; // RGBA
  const stride = width * 4;
  const raw = Buffer.alloc((stride + 1) * height);
  for (let y = 0; y < height; y++) rgba.copy(raw, y * (stride + 1) + 1, y * stride, (y + 1) * stride);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(raw, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const dir = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'icons');
  mkdirSync(dir, { recursive: true });
  for (const size of [32, 192, 512]) {
    const file = path.join(dir, `icon-${size}.png`);
    writeFileSync(file, encodePng(size, size, drawIcon(size)));
    console.log(`wrote ${path.relative(process.cwd(), file)}`);
  }
}
