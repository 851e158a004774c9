import { test } from 'node:test';
import assert from 'node:assert/strict';
import { leadingQty, matchProducts, MAX_SUGGESTIONS } from './product-search.js';

test('a leading quantity before a name or a scan', () => {
  const cases = [
    ['3*tea', { qty: 3, rest: 'tea', given: true }],
    ['  2 * 8901234567890 ', { qty: 2, rest: '8901234567890', given: true }],
    ['1.5*dal', { qty: 1.5, rest: 'dal', given: true }],
    ['.5*dal', { qty: 0.5, rest: 'dal', given: true }],
    ['2*', { qty: 2, rest: '', given: true }],
    ['0*tea', { qty: 1, rest: '0*tea', given: false }],
    ['tea', { qty: 1, rest: 'tea', given: false }],
    ['tea*2', { qty: 1, rest: 'tea*2', given: false }],
    ['a3*tea', { qty: 1, rest: 'a3*tea', given: false }],
    ['', { qty: 1, rest: '', given: false }],
  ];
  for (const [text, want] of cases) assert.deepEqual(leadingQty(text), want, text);
});

const products = [
  { id: 'p1', name: 'Tata Tea Gold 500g', sku: 'TT500', barcode: '8901052001234', retail: 280 },
  { id: 'p2', name: 'Tea Premium', sku: 'TP1', barcode: '8901052009999' },
  { id: 'p3', name: 'Green Tea', sku: 'tea', barcode: '' },
  { id: 'p4', name: 'Ginger Tea', sku: '', barcode: '', active: false },
  { id: 'p5', name: 'Tata Salt', sku: 'TS1', barcode: '8901052005555' },
  { id: 'p6', name: 'tea Masala', sku: '', barcode: '' },
];
const ids = (list) => list.map((p) => p.id);

test('suggestions: every word somewhere in name, item code or barcode; exact codes first, then names starting with the query', () => {
  const cases = [
    { q: 'tea', want: ['p3', 'p6', 'p2', 'p1'], why: 'item code "tea" scores 100, names starting with it 50, then by name' },
    { q: 'TEA', want: ['p3', 'p6', 'p2', 'p1'], why: 'case does not matter' },
    { q: 'tata gold', want: ['p1'], why: 'every word must be found' },
    { q: 'gold tata', want: ['p1'], why: 'in any order' },
    { q: '8901052005555', want: ['p5'], why: 'a barcode' },
    { q: '89010520', want: ['p5', 'p1', 'p2'], why: 'part of a barcode finds, in name order' },
    { q: 'tt500 tea', want: ['p1'], why: 'words across item code and name' },
    { q: 'ginger', want: [], why: 'inactive products are never suggested' },
    { q: '  ', want: [], why: 'nothing typed' },
    { q: '500gtt5', want: [], why: 'a word never runs from the name into the item code' },
  ];
  for (const c of cases) assert.deepEqual(ids(matchProducts(c.q, products)), c.want, `${c.q}: ${c.why}`);
});

test('at most 12, the best kept whatever their place in the list', () => {
  const many = Array.from({ length: 500 }, (_, i) => ({ id: `x${i}`, name: `Biscuit ${String(499 - i).padStart(3, '0')}`, sku: '', barcode: '' }));
  many.push({ id: 'exact', name: 'Zz last by name', sku: 'biscuit', barcode: '' });
  const got = matchProducts('biscuit', many);
  assert.equal(got.length, MAX_SUGGESTIONS);
  assert.equal(got[0].id, 'exact');
  assert.deepEqual(
    got.slice(1).map((p) => p.name),
    Array.from({ length: 11 }, (_, i) => `Biscuit ${String(i).padStart(3, '0')}`),
  );
});
