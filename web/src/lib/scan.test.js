import { test } from 'node:test';
import assert from 'node:assert/strict';
import { findByCode, codeHit, parseScale, readCode, codeQueries, pickCode, photoSizes } from './scan.js';
import { runQuery } from '../core/query.js';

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

test('a code is read as a scale label first, else as any code of a product', () => {
  const at = scaleOn({});
  const cases = [
    { name: 'scale label', code: '2100123012505', at, want: ['dal', false, 1.25] },
    { name: 'scale label left out', code: '2100123012505', at: { ...at, labels: false }, want: null },
    { name: 'box barcode', code: '18902000000013', at, want: ['soap', true, null] },
    { name: 'item code', code: 'att5', at, want: ['atta', false, null] },
    { name: 'unknown', code: '2199999012505', at, want: null },
  ];
  for (const c of cases) {
    const got = readCode(c.code, c.at);
    assert.deepEqual(got ? [got.product.id, got.box, got.scaleQty] : null, c.want, c.name);
  }
});

test('the store conditions asked for a code the page has not loaded', () => {
  const settings = { scale: { on: true } };
  const codes = (f, op, ...vs) => vs.map((v) => [[f, op, v]]);
  const plain = (...vs) => [...codes('barcode', '==', ...vs), ...codes('sku', '==', ...vs), ...codes('altCodes', 'array-contains', ...vs)];
  const cases = [
    { name: 'digits: once per field', code: ' 8907000000017 ', at: { settings }, want: plain('8907000000017') },
    { name: 'letters: as given, capitals, small letters', code: 'Zb-8ml', at: { settings }, want: plain('Zb-8ml', 'ZB-8ML', 'zb-8ml') },
    {
      name: 'scale label: its item code three ways first, then the code itself',
      code: '2100456007505',
      at: { settings },
      want: [...codes('scaleCode', '==', '456', '00456', 456), ...plain('2100456007505')],
    },
    { name: 'scale label of value 0 is only a code', code: '2100456000005', at: { settings }, want: plain('2100456000005') },
    { name: 'scale labels off', code: '2100456007505', at: { settings: {} }, want: plain('2100456007505') },
    { name: 'scale labels left out', code: '2100456007505', at: { settings, labels: false }, want: plain('2100456007505') },
    { name: 'blank', code: '  ', at: { settings }, want: [] },
  ];
  for (const c of cases) assert.deepEqual(codeQueries(c.code, c.at), c.want, c.name);
});

// The shop's products beyond the page's list, as the store holds them.
const far = {
  kesar: { name: 'Zafrani Kesar 1g', barcode: '8907000000017', retail: 300 },
  balm: { name: 'Zandu Balm 8ml', sku: 'ZB-8ML', retail: 45 },
  jeera: { name: 'Zeera 100g', barcode: '8907000000024', altCodes: ['8907000000994', 'old-pack'], retail: 48 },
  moong: { name: 'Zz Moong Dal loose', scaleCode: '456', retail: 120, wholesale: 100 },
  urad: { name: 'Zz Urad Dal loose', scaleCode: 789, retail: 110 },
  // One product's item code is another's barcode: the barcode wins, as among loaded products.
  clash: { name: 'Zz Clash', sku: '8907000000017', retail: 1 },
  boxed: { name: 'Zz Boxed', barcode: '8907000000031', alt: { name: 'box', factor: 6, barcode: '18907000000038' }, retail: 20 },
};

test('codes found through the store read as they would among loaded products', () => {
  const ask = (code, at) => {
    const answers = codeQueries(code, at).map((where) => runQuery(far, { where, orderBy: ['name', 'asc'], limit: 5 }));
    return pickCode(code, answers, at);
  };
  const retail = { settings: { scale: { on: true } }, mode: 'retail' };
  const cases = [
    { name: 'barcode', code: '8907000000017', at: retail, want: ['kesar', false, null] },
    { name: 'item code typed in small letters', code: 'zb-8ml', at: retail, want: ['balm', false, null] },
    { name: 'older barcode', code: '8907000000994', at: retail, want: ['jeera', false, null] },
    { name: 'older barcode in capitals', code: 'OLD-PACK', at: retail, want: ['jeera', false, null] },
    { name: 'scale label, weight', code: '2100456007505', at: retail, want: ['moong', false, 0.75] },
    { name: 'scale label, price on a wholesale bill', code: '2100456100005', at: { settings: { scale: { on: true, kind: 'price' } }, mode: 'wholesale' }, want: ['moong', false, 1] },
    { name: 'scale code stored as a number', code: '2100789001005', at: retail, want: ['urad', false, 0.1] },
    { name: 'scale label whose item is unknown is looked up as a code', code: '2199999012505', at: retail, want: null },
    { name: 'box barcode is out of reach of a condition', code: '18907000000038', at: retail, want: null },
    { name: 'unknown', code: '7777000011112', at: retail, want: null },
  ];
  for (const c of cases) {
    const got = ask(c.code, c.at);
    assert.deepEqual(got ? [got.product.id, got.box, got.scaleQty] : null, c.want, c.name);
  }
});

test('answers are read, never trusted: a product that does not carry the code is no hit', () => {
  const at = { settings: {}, mode: 'retail' };
  const wrong = { id: 'x', name: 'Other', barcode: '111' };
  assert.equal(pickCode('8907000000017', [[wrong], [], null], at), null);
  const right = { id: 'k', ...far.kesar };
  assert.equal(pickCode('8907000000017', [[wrong, right], [right]], at)?.product.id, 'k');
  assert.equal(pickCode('8907000000017', [], at), null);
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
