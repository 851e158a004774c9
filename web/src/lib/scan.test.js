import { test } from 'node:test';
import assert from 'node:assert/strict';
import { findByCode, codeHit, parseScale, photoSizes } from './scan.js';

const products = [
  { id: 'atta', name: 'Atta 5kg', barcode: '8901000000017', sku: 'ATT5', altCodes: ['8901000000999'], retail: 250 },
  { id: 'soap', name: 'Soap', barcode: ' 8902000000016 ', sku: 'sp1', alt: { name: 'box', factor: 12, barcode: '18902000000013' }, retail: 30 },
  // A product whose item code is another product's barcode: the barcode wins.
  { id: 'odd', name: 'Odd', sku: '8901000000017', barcode: '' },
  { id: 'dal', name: 'Toor Dal', scaleCode: '123', retail: 140, wholesale: 120 },
  { id: 'ghee', name: 'Ghee loose', scaleCode: '00042', retail: 0 },
  { id: 'long', name: 'Long code', scaleCode: '0000777', retail: 10 },
];

test('codes are found trimmed and ignoring case, barcode before item code before older barcodes before box barcodes', () => {
  const cases = [
    ['8901000000017', 'atta', false],
    ['  8901000000017\t', 'atta', false],
    ['att5', 'atta', false],
    ['8901000000999', 'atta', false],
    ['8902000000016', 'soap', false],
    ['SP1', 'soap', false],
    ['18902000000013', 'soap', true],
    ['nothing', null, false],
    ['', null, false],
    ['   ', null, false],
  ];
  for (const [code, want, box] of cases) {
    const hit = codeHit(code, products);
    assert.equal(hit?.product.id ?? null, want, `code ${JSON.stringify(code)}`);
    if (want) assert.equal(hit.box, box, `box for ${code}`);
    assert.equal(findByCode(code, products)?.id ?? null, want);
  }
});

test('a new product list is indexed afresh', () => {
  const list = [{ id: 'a', barcode: '111' }];
  assert.equal(findByCode('111', list)?.id, 'a');
  const next = [{ id: 'b', barcode: '111' }];
  assert.equal(findByCode('111', next)?.id, 'b');
});

const scaleOn = (scale, off = []) => ({ settings: { scale: { on: true, ...scale }, off }, products, mode: 'retail' });

test('weighing-scale labels', () => {
  const cases = [
    { name: 'weight label: item 00123, 1250 g', code: '2100123012505', at: scaleOn({}), want: ['dal', 1.25] },
    { name: 'check digit is not read', code: '2100123012509', at: scaleOn({}), want: ['dal', 1.25] },
    { name: 'trimmed', code: ' 2100123012505 ', at: scaleOn({}), want: ['dal', 1.25] },
    { name: 'price label in paise over the retail price', code: '2100123210005', at: scaleOn({ kind: 'price' }), want: ['dal', 1.5] },
    { name: 'price label on a wholesale bill uses the wholesale price', code: '2100123210005', at: { ...scaleOn({ kind: 'price' }), mode: 'wholesale' }, want: ['dal', 1.75] },
    { name: 'price label of a product without price counts 1 rupee', code: '2100042000505', at: scaleOn({ kind: 'price' }), want: ['ghee', 0.5] },
    { name: 'price label rounds the weight to grams', code: '2100123010005', at: scaleOn({ kind: 'price' }), want: ['dal', 0.071] },
    { name: 'own prefix and item code length', code: '2770123000759', at: scaleOn({ prefix: '277', len: 4 }), want: ['dal', 0.075] },
    { name: 'item code length 6', code: '2100012300500', at: scaleOn({ len: 6 }), want: ['dal', 0.05] },
    { name: 'stored item code zero-padded to the length', code: '2100042000105', at: scaleOn({}), want: ['ghee', 0.01] },
    { name: 'an item code longer than the length never matches', code: '2100777001005', at: scaleOn({}), want: null },
    { name: 'other prefix', code: '2200123012505', at: scaleOn({}), want: null },
    { name: 'twelve digits', code: '210012301250', at: scaleOn({}), want: null },
    { name: 'letters', code: '21001230125A5', at: scaleOn({}), want: null },
    { name: 'value 0', code: '2100123000005', at: scaleOn({}), want: null },
    { name: 'no product with that item code', code: '2199999012505', at: scaleOn({}), want: null },
    { name: 'scale setting off', code: '2100123012505', at: { ...scaleOn({}), settings: { scale: { on: false } } }, want: null },
    { name: 'feature switched off for the shop', code: '2100123012505', at: scaleOn({}, ['scale']), want: null },
    { name: 'no scale setting at all', code: '2100123012505', at: { settings: {}, products, mode: 'retail' }, want: null },
  ];
  for (const c of cases) {
    const got = parseScale(c.code, c.at);
    assert.deepEqual(got ? [got.product.id, got.qty] : null, c.want, c.name);
  }
});

test('photos are tried at 1400, 900 and 2200 pixels on the longer side, never enlarged', () => {
  assert.deepEqual(photoSizes(4000, 3000), [
    { width: 1400, height: 1050 },
    { width: 900, height: 675 },
    { width: 2200, height: 1650 },
  ]);
  assert.deepEqual(photoSizes(1000, 2000), [
    { width: 700, height: 1400 },
    { width: 450, height: 900 },
    { width: 1000, height: 2000 },
  ]);
  assert.deepEqual(photoSizes(640, 480), [{ width: 640, height: 480 }], 'a small photo is tried once, as it is');
  assert.deepEqual(photoSizes(0, 0), []);
});
