import { test } from 'node:test';
import assert from 'node:assert/strict';
import { newProductSeed, linkPatch } from './code-not-found.js';

test('an unknown code seeds a new product as its barcode, or as its name when it cannot be one', () => {
  const cases = [
    ['8901234567890', { barcode: '8901234567890' }],
    ['ABC-12/x', { barcode: 'ABC-12/x' }],
    ['x'.repeat(40), { barcode: 'x'.repeat(40) }],
    ['x'.repeat(41), { name: 'x'.repeat(41) }],
    ['https://shop.example/p/1?ref=qr', { barcode: 'https://shop.example/p/1?ref=qr' }],
    ['चाय 1kg', { name: 'चाय 1kg' }],
    ['y'.repeat(100) + '\u00e9', { name: 'y'.repeat(80) }],
  ];
  for (const [code, want] of cases) assert.deepEqual(newProductSeed(code), want, code);
});

test('linking a code: the barcode when there is none, else one more older barcode, never twice', () => {
  assert.deepEqual(linkPatch({ barcode: '' }, '111'), { barcode: '111' });
  assert.deepEqual(linkPatch({ barcode: '  ' }, '111'), { barcode: '111' });
  assert.deepEqual(linkPatch({ barcode: '222' }, '111'), { altCodes: ['111'] });
  assert.deepEqual(linkPatch({ barcode: '222', altCodes: ['333'] }, '111'), { altCodes: ['333', '111'] });
  assert.equal(linkPatch({ barcode: '222', altCodes: ['abc'] }, 'ABC'), null);
  assert.equal(linkPatch({ barcode: 'Abc' }, 'abc'), null);
});
