import { test } from 'node:test';
import assert from 'node:assert/strict';
import { DEFAULT_SETTINGS, withDefaults, optSetting, loyaltyRule, scaleRule } from './settings.js';

test('stored settings lie over the defaults; blanks and false are kept', () => {
  const s = withDefaults({ shopName: 'Raju Kirana', prefix: '', gstOn: false, state: null, logo: 'data:x' });
  assert.equal(s.shopName, 'Raju Kirana');
  assert.equal(s.prefix, '', 'an empty prefix is stored as empty; bills turn it into INV');
  assert.equal(s.gstOn, false);
  assert.equal(s.state, '24', 'null counts as absent');
  assert.equal(s.logo, 'data:x');
  assert.equal(s.terms, 'Goods once sold will not be taken back.\nSubject to local jurisdiction.');
  assert.deepEqual(withDefaults(undefined), { ...DEFAULT_SETTINGS });
  s.shopName = 'changed';
  assert.equal(DEFAULT_SETTINGS.shopName, 'Your Shop');
});

test('optional settings fall back to their meaning-while-absent when unset or out of range', () => {
  const cases = [
    ['reorderDays', undefined, 15],
    ['reorderDays', 30, 30],
    ['reorderDays', 0, 15],
    ['reorderDays', 121, 15],
    ['reorderDays', 2.5, 15],
    ['expiryDays', 0.5, 30],
    ['expiryDays', 45, 45],
    ['creditDays', 0, 0],
    ['creditDays', -3, 0],
    ['creditDays', 10, 10],
    ['alertDisc', 0, 15],
    ['discPinPct', 0, 0],
    ['discPinPct', 101, 0],
    ['discPinPct', 12.5, 12.5],
    ['pincode', '380001', '380001'],
    ['pincode', '38000', ''],
    ['billLang', 'en-hi', 'en-hi'],
    ['billLang', 'fr', 'en'],
    ['a4Layout', 'two', 'two'],
    ['industry', undefined, 'general'],
    ['upiAsk', false, false],
    ['upiAsk', undefined, true],
    ['billLinks', null, true],
    ['autoPrint', undefined, false],
    ['off', 'scale', []],
  ];
  for (const [key, stored, want] of cases) {
    assert.deepEqual(optSetting({ [key]: stored }, key), want, `${key}=${JSON.stringify(stored)}`);
  }
  assert.deepEqual(optSetting({ ivOpt: { logo: false } }, 'ivOpt'), {
    logo: false, hsn: true, taxsum: true, bank: true, words: true, sign: true,
  });
  assert.equal(optSetting({}, 'ivOpt').words, true);
});

test('loyalty: one point per 100 rupees and 1 rupee a point when left empty, never per 0', () => {
  const cases = [
    [undefined, { on: false, per: 100, value: 1, min: 0 }],
    [{ on: true, per: '', value: '', min: '' }, { on: true, per: 100, value: 1, min: 0 }],
    [{ on: true, per: 0, value: 0.5, min: 10 }, { on: true, per: 1, value: 0.5, min: 10 }],
    [{ on: true, per: '250', value: '2', min: '50' }, { on: true, per: 250, value: 2, min: 50 }],
    [{ on: true, per: 0.2 }, { on: true, per: 1, value: 1, min: 0 }],
  ];
  for (const [loyalty, want] of cases) assert.deepEqual(loyaltyRule({ loyalty }), want, JSON.stringify(loyalty));
});

test('scale labels: prefix of up to 3 digits (21 when empty), length 4 to 6 (5 otherwise)', () => {
  const cases = [
    [undefined, { on: false, prefix: '21', len: 5, kind: 'weight' }],
    [{ on: true, prefix: '2a1b9x', len: 6, kind: 'price' }, { on: true, prefix: '219', len: 6, kind: 'price' }],
    [{ on: true, prefix: '', len: '4' }, { on: true, prefix: '21', len: 4, kind: 'weight' }],
    [{ on: true, prefix: '2345', len: 7, kind: 'kg' }, { on: true, prefix: '234', len: 5, kind: 'weight' }],
    [{ on: true, prefix: 'ab', len: 3 }, { on: true, prefix: '21', len: 5, kind: 'weight' }],
  ];
  for (const [scale, want] of cases) assert.deepEqual(scaleRule({ scale }), want, JSON.stringify(scale));
});
