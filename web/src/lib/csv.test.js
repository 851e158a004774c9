import { test } from 'node:test';
import assert from 'node:assert/strict';
import { toCsv, parseCsv } from './csv.js';

test('CSV round trips awkward cells', () => {
  const cases = [
    ['plain', [['Sugar', '42', '18']]],
    ['comma inside', [['Rice, basmati', '1,250.50']]],
    ['quotes inside', [['12" ruler', 'say "hi"']]],
    ['line breaks inside', [['Shop 4,\nMain road\r\nSurat', 'x']]],
    ['empty cells kept', [['a', '', 'c'], ['', 'b', '']]],
    ['only a quote', [['"']]],
    ['Hindi text', [['चीनी', 'ખાંડ']]],
  ];
  for (const [name, rows] of cases) {
    assert.deepEqual(parseCsv(toCsv(rows)), rows, name);
  }
});

test('toCsv quotes only what needs it and ends rows with CR LF', () => {
  assert.equal(toCsv([['a', 'b,c', 'd"e'], [1, null, undefined]]), 'a,"b,c","d""e"\r\n1,,\r\n');
});

test('parseCsv reads the files spreadsheets write', () => {
  const cases = [
    ['LF ends', 'a,b\nc,d\n', [['a', 'b'], ['c', 'd']]],
    ['CR ends', 'a,b\rc,d', [['a', 'b'], ['c', 'd']]],
    ['CR LF ends, no final end', 'a,b\r\nc,d', [['a', 'b'], ['c', 'd']]],
    ['blank rows dropped', 'a\r\n\r\n , \r\nb\r\n,,\r\n', [['a'], ['b']]],
    ['quoted comma and doubled quote', '"x, ""y""",z', [['x, "y"', 'z']]],
    ['quoted empty cell', '"",a', [['', 'a']]],
    ['byte-order mark ignored', '\uFEFFname,qty\r\n', [['name', 'qty']]],
    ['trailing empty cell kept', 'a,\r\n', [['a', '']]],
    ['nothing', '', []],
  ];
  for (const [name, text, want] of cases) assert.deepEqual(parseCsv(text), want, name);
});
