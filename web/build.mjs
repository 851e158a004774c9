// Builds the page: one self-contained build/web/index.html (styles and a classic
// inline script, so it runs the same when served and when opened from disk),
// plus manifest.json and the icons beside it.
//
//   node web/build.mjs            one minified build, prints the page's size
//   node web/build.mjs --watch    rebuild on every change under web/ (not minified)
//   node web/build.mjs --out DIR  write somewhere other than build/web

import * as esbuild from 'esbuild';
import { promises as fsp, watch as fsWatch } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

const WEB = path.dirname(fileURLToPath(import.meta.url));
const ROOT = path.dirname(WEB);
const ICONS = ['icon-32.png', 'icon-192.png', 'icon-512.png'];
// The camera's barcode reader is large and rarely used: it stays out of the
// page and is served beside it, loaded only when a photo needs decoding.
const CODE_READER = { from: path.join(ROOT, 'node_modules', '@zxing', 'library', 'umd', 'index.min.js'), to: 'zxing.min.js' };

function parseArgs(argv) {
  const opts = { watch: false, out: path.join(ROOT, 'build', 'web') };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--watch') opts.watch = true;
    else if (argv[i] === '--out' && argv[i + 1]) opts.out = path.resolve(argv[++i]);
    else throw new Error(`unknown argument: ${argv[i]}`);
  }
  return opts;
}

/**
 * Writes through a temporary file so a server reading build/web never sees half
 * a page. An unchanged file is left alone, so the program is not re-linked
 * around the same page.
 */
async function writeAtomic(file, data) {
  const old = await fsp.readFile(file).catch(() => null);
  if (old && Buffer.compare(old, Buffer.from(data)) === 0) return;
  const tmp = `${file}.${process.pid}.tmp`;
  await fsp.writeFile(tmp, data);
  await fsp.rename(tmp, file);
}

async function readStyles() {
  const dir = path.join(WEB, 'src', 'styles');
  let names = [];
  try {
    names = (await fsp.readdir(dir)).filter((n) => n.endsWith('.css')).sort();
  } catch (e) {
    if (e.code !== 'ENOENT') throw e;
  }
  const parts = await Promise.all(names.map((n) => fsp.readFile(path.join(dir, n), 'utf8')));
  return parts.join('\n');
}

// Inlined text must not close its own element early; esbuild already escapes
// these in string literals, so reaching here means a real problem in the source.
function checkInline(text, tag) {
  const i = text.toLowerCase().indexOf(`</${tag}`);
  if (i >= 0) throw new Error(`"</${tag}" inside the inlined ${tag} near: ${text.slice(Math.max(0, i - 40), i + 20)}`);
}

function fill(template, values) {
  // A replacer function, so "$&" and friends in the bundle stay literal.
  return template.replace(/%([A-Z0-9_]+)%/g, (m, key) => (key in values ? values[key] : m));
}

async function foldersUnder(dir) {
  const out = [dir];
  for (const e of await fsp.readdir(dir, { withFileTypes: true })) {
    if (e.isDirectory() && e.name !== 'node_modules') out.push(...(await foldersUnder(path.join(dir, e.name))));
  }
  return out;
}

function kB(n) {
  return (n / 1000).toFixed(1);
}

async function assemble(ctx, opts) {
  const [result, template, rawCss, icon32] = await Promise.all([
    ctx.rebuild(),
    fsp.readFile(path.join(WEB, 'index.html'), 'utf8'),
    readStyles(),
    fsp.readFile(path.join(WEB, 'icons', 'icon-32.png')),
  ]);
  const js = result.outputFiles[0].text;
  const css = (await esbuild.transform(rawCss, { loader: 'css', minify: !opts.watch, charset: 'utf8' })).code;
  checkInline(js, 'script');
  checkInline(css, 'style');

  const html = fill(template, {
    STYLES: css,
    SCRIPT: js,
    ICON_32: `data:image/png;base64,${icon32.toString('base64')}`,
  });
  const bytes = Buffer.from(html, 'utf8');

  await fsp.mkdir(opts.out, { recursive: true });
  await writeAtomic(path.join(opts.out, 'index.html'), bytes);
  const copy = async (from, to) => writeAtomic(to, await fsp.readFile(from));
  await copy(path.join(WEB, 'manifest.json'), path.join(opts.out, 'manifest.json'));
  for (const name of ICONS) await copy(path.join(WEB, 'icons', name), path.join(opts.out, name));
  await copy(CODE_READER.from, path.join(opts.out, CODE_READER.to));

  const gz = zlib.gzipSync(bytes, { level: 9 }).length;
  console.log(`build/web/index.html: ${kB(bytes.length)} kB, ${kB(gz)} kB gzipped (${bytes.length} / ${gz} bytes)`);
}

async function main() {
  const opts = parseArgs(process.argv.slice(2));
  const ctx = await esbuild.context({
    entryPoints: [path.join(WEB, 'src', 'main.js')],
    bundle: true,
    format: 'iife',
    platform: 'browser',
    target: 'es2020',
    minify: !opts.watch,
    charset: 'utf8',
    legalComments: 'none',
    write: false,
    logLevel: 'warning',
  });

  if (!opts.watch) {
    try {
      await assemble(ctx, opts);
    } finally {
      await ctx.dispose();
    }
    return;
  }

  // fs.watch instead of esbuild's own watcher: styles, the template, the manifest
  // and the icons are not part of the module graph but must rebuild the page too.
  let timer = null;
  let running = Promise.resolve();
  const rebuild = () => {
    running = running.then(() =>
      assemble(ctx, opts).catch((e) => console.error(`build failed: ${e.message}`)),
    );
  };
  const onChange = (file) => {
    if (!file || file.endsWith('.tmp') || file.endsWith('.test.js') || file.startsWith('tools')) return;
    clearTimeout(timer);
    timer = setTimeout(rebuild, 60);
  };
  rebuild();
  try {
    fsWatch(WEB, { recursive: true }, (_event, file) => onChange(file));
  } catch {
    // Node 18 on Linux cannot watch recursively: watch each folder there is now
    // (a folder added later needs a restart).
    for (const dir of await foldersUnder(WEB)) {
      fsWatch(dir, (_event, file) => onChange(file && path.relative(WEB, path.join(dir, file))));
    }
  }
  console.log('watching web/ for changes (Ctrl+C to stop)');
}

main().catch((e) => {
  console.error(`build failed: ${e.message}`);
  process.exit(1);
});
