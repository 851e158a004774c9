// Reads a symbol made by the reference encoder `qrencode` (byte mode, no
// margin, text art with "##" for a dark module), and the mask it chose, from
// the format information beside the top-left finder pattern.

/**
 * @param {typeof import('node:child_process').execFileSync} execFileSync
 * @param {string} text
 * @param {'L'|'M'|'Q'|'H'} level
 * @returns {{modules: boolean[][], mask: number}}
 */
export function readQrencode(execFileSync, text, level) {
  const out = execFileSync('qrencode', ['-8', '-l', level, '-m', '0', '-t', 'ASCII', '-o', '-'], { input: text, encoding: 'utf8', stdio: ['pipe', 'pipe', 'ignore'] });
  const modules = out
    .split('\n')
    .filter((l) => l.length > 0)
    .map((l) => Array.from({ length: l.length / 2 }, (_, i) => l[i * 2] === '#'));
  let bits = 0;
  const at = (i, v) => {
    if (v) bits |= 1 << i;
  };
  for (let i = 0; i <= 5; i++) at(i, modules[i][8]);
  at(6, modules[7][8]);
  at(7, modules[8][8]);
  at(8, modules[8][7]);
  for (let i = 9; i < 15; i++) at(i, modules[8][14 - i]);
  return { modules, mask: ((bits ^ 0x5412) >>> 10) & 7 };
}
