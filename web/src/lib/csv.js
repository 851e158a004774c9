// CSV as spreadsheets on shop computers read and write it: cells that hold a
// quote, comma or line break are quoted with inner quotes doubled; rows end
// with CR LF so Excel on Windows opens the file without a wizard.

/** @param {unknown} v */
function cell(v) {
  const s = v == null ? '' : String(v);
  return /[",\r\n]/.test(s) ? `"${s.replace(/"/g, '""')}"` : s;
}

/**
 * @param {unknown[][]} rows
 * @returns {string}
 */
export function toCsv(rows) {
  return rows.map((r) => r.map(cell).join(',') + '\r\n').join('');
}

/**
 * Reads CSV written by us or by a spreadsheet. Accepts quoted cells with doubled
 * quotes, commas and line breaks inside, and CR, LF or CR LF row ends. Rows whose
 * cells are all blank are dropped (spreadsheets leave them at the end).
 * @param {string} text
 * @returns {string[][]}
 */
export function parseCsv(text) {
  const rows = [];
  let row = [];
  let cur = '';
  let quoted = false;
  let i = 0;
  const s = String(text ?? '').replace(/^\uFEFF/, '');
  const endRow = () => {
    row.push(cur);
    cur = '';
    if (row.some((c) => c.trim() !== '')) rows.push(row);
    row = [];
  };
  while (i < s.length) {
    const ch = s[i];
    if (quoted) {
      if (ch === '"') {
        if (s[i + 1] === '"') {
          cur += '"';
          i += 2;
          continue;
        }
        quoted = false;
      } else {
        cur += ch;
      }
      i++;
      continue;
    }
    if (ch === '"') {
      quoted = true;
    } else if (ch === ',') {
      row.push(cur);
      cur = '';
    } else if (ch === '\r' || ch === '\n') {
      endRow();
      if (ch === '\r' && s[i + 1] === '\n') i++;
    } else {
      cur += ch;
    }
    i++;
  }
  if (cur !== '' || row.length) endRow();
  return rows;
}
