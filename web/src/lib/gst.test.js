import { test } from 'node:test';
import assert from 'node:assert/strict';
import { STATES, stateLabel, GSTIN_RE, gstinState } from './gst.js';

test('states list in code order, 01 first and 97 last', () => {
  const codes = [...STATES.keys()];
  assert.equal(codes.length, 37);
  assert.deepEqual(codes.slice(0, 3), ['01', '02', '03']);
  assert.deepEqual(codes.slice(-3), ['37', '38', '97']);
  assert.deepEqual([...codes].sort(), codes);
  for (const retired of ['25', '28']) assert.equal(STATES.has(retired), false, retired);
  assert.equal(stateLabel('24'), '24 · Gujarat');
  assert.equal(stateLabel('26'), '26 · Dadra & Nagar Haveli and Daman & Diu');
  assert.equal(stateLabel('99'), '99');
});

test('GSTIN shape', () => {
  const cases = [
    ['24AAACC1206D1ZM', true],
    ['27AAPFU0939F1ZV', true],
    ['29ABCDE1234FZZ5', true], // entity character may be a letter
    ['24aaacc1206d1zm', false], // the page upper-cases before checking
    ['24AAACC1206D1Z', false],
    ['24AAACC1206D1ZMX', false],
    ['24AAACC1206D0ZM', false], // entity number 0 does not exist
    ['24AAACC1206D1YM', false], // 14th character is always Z
    ['2AAAACC1206D1ZM', false],
    ['24AAAC11206D1ZM', false],
    [' 24AAACC1206D1ZM', false],
  ];
  for (const [g, ok] of cases) assert.equal(GSTIN_RE.test(g), ok, g);
});

test('a GSTIN selects its state once the first two characters are a known code', () => {
  const cases = [
    ['24AAACC1206D1ZM', '24'],
    ['27', '27'],
    [' 07AB', '07'],
    ['2', ''],
    ['25AAACC1206D1ZM', ''],
    ['', ''],
    [null, ''],
  ];
  for (const [g, want] of cases) assert.equal(gstinState(g), want, String(g));
});
