// Reading a barcode or QR code from a photo taken with the phone's or PC's
// camera. The browser's own barcode detector comes first; without one (or
// when it sees nothing) the ZXing reader does it. The reader is large and
// rarely needed, so it is not part of the page: the program serves it beside
// the page as "zxing.min.js" and it is loaded on the first photo.

import { photoSizes } from '../lib/scan.js';

export const READER_FILE = 'zxing.min.js';
export const LOAD_FAILED = 'Could not load the code reader. Check the internet connection.';

/** Raised when the reader cannot be loaded, so the caller shows its own message. */
export class ReaderLoadError extends Error {
  constructor() {
    super(LOAD_FAILED);
    this.code = 'reader';
  }
}

/** @type {Promise<any>|null} */
let loading = null;

/** The ZXing library, loaded once; a failed load is tried again next time. */
function loadReader() {
  const w = /** @type {any} */ (window);
  if (w.ZXing) return Promise.resolve(w.ZXing);
  if (loading) return loading;
  loading = new Promise((resolve, reject) => {
    const s = document.createElement('script');
    s.src = READER_FILE;
    s.async = true;
    s.onload = () => (w.ZXing ? resolve(w.ZXing) : reject(new ReaderLoadError()));
    s.onerror = () => {
      s.remove();
      reject(new ReaderLoadError());
    };
    document.head.appendChild(s);
  }).catch((e) => {
    loading = null;
    throw e;
  });
  return loading;
}

/** The browser's barcode detector over every format it knows, or null. */
async function nativeDetect(bitmap) {
  const BD = /** @type {any} */ (window).BarcodeDetector;
  if (typeof BD !== 'function') return null;
  try {
    const formats = typeof BD.getSupportedFormats === 'function' ? await BD.getSupportedFormats() : [];
    if (!formats.length) return null;
    const found = await new BD({ formats }).detect(bitmap);
    const hit = found.find((f) => f && f.rawValue);
    return hit ? String(hit.rawValue) : '';
  } catch {
    return null;
  }
}

/** The photo drawn at a size, upright or turned a quarter. */
function drawn(bitmap, size, turned) {
  const c = document.createElement('canvas');
  c.width = turned ? size.height : size.width;
  c.height = turned ? size.width : size.height;
  const g = /** @type {CanvasRenderingContext2D} */ (c.getContext('2d', { willReadFrequently: true }));
  if (turned) {
    g.translate(c.width, 0);
    g.rotate(Math.PI / 2);
  }
  g.drawImage(bitmap, 0, 0, size.width, size.height);
  return c;
}

function zxingDecode(Z, bitmap) {
  const hints = new Map([[Z.DecodeHintType.TRY_HARDER, true]]);
  const reader = new Z.MultiFormatReader();
  reader.setHints(hints);
  for (const size of photoSizes(bitmap.width, bitmap.height)) {
    for (const turned of [false, true]) {
      try {
        const source = new Z.HTMLCanvasElementLuminanceSource(drawn(bitmap, size, turned));
        const result = reader.decode(new Z.BinaryBitmap(new Z.HybridBinarizer(source)), hints);
        const text = result && typeof result.getText === 'function' ? result.getText() : '';
        if (text) return text;
      } catch {
        // nothing at this size and turn: try the next
      } finally {
        reader.reset();
      }
    }
  }
  return '';
}

/**
 * The code in a photo, or "" when none is found. Rejects with ReaderLoadError
 * when the reader cannot be loaded, or with the browser's reason when the
 * photo cannot be read at all.
 * @param {Blob} file
 * @returns {Promise<string>}
 */
export async function decodeImage(file) {
  const bitmap = await createImageBitmap(file);
  try {
    const native = await nativeDetect(bitmap);
    if (native) return native;
    const Z = await loadReader();
    return zxingDecode(Z, bitmap);
  } finally {
    bitmap.close();
  }
}
