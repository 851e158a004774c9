import { test } from 'node:test';
import assert from 'node:assert/strict';
import { syncFree } from './schemes.js';

const products = {
  soap: { id: 'soap', name: 'Soap', hsn: '3401', unit: 'pcs', gst: 18, cost: 22, scheme: { buy: 10, free: 1 } },
  oil: { id: 'oil', name: 'Oil', unit: 'ltr', gst: 5, cost: 100, scheme: { buy: 2, free: 1 }, alt: { name: 'box', factor: 6 } },
  salt: { id: 'salt', name: 'Salt', gst: 0, cost: 15, scheme: null },
  tea: { id: 'tea', name: 'Tea', gst: 5, scheme: { buy: 0, free: 1 } },
};
const productOf = (id) => products[id];
const l = (pid, qty, factor = 1) => ({ pid, name: products[pid]?.name || 'Loose', qty, factor, rate: 10 });
const shape = (lines) => lines.map((x) => (x.free ? `free ${x.pid} ${x.qty}` : `${x.pid} ${x.qty}`));

test('buy 10 get 1: lines of 6 and 5 give one free line after the second; 6 and 3 give none', () => {
  const lines = syncFree([l('soap', 6), l('salt', 1), l('soap', 5)], productOf);
  assert.deepEqual(shape(lines), ['soap 6', 'salt 1', 'soap 5', 'free soap 1']);
  assert.deepEqual(lines[3], {
    pid: 'soap', name: 'Soap', hsn: '3401', unit: 'pcs', factor: 1, gst: 18, cost: 22, rate: 0, qty: 1, disc: '', free: true,
  });
  const fewer = syncFree([...lines.slice(0, 2), { ...lines[2], qty: 3 }, lines[3]], productOf);
  assert.deepEqual(shape(fewer), ['soap 6', 'salt 1', 'soap 3']);
});

test('free lines are rebuilt, never kept or doubled, one per product', () => {
  const cases = [
    { name: 'stale free line dropped and rebuilt', lines: [l('soap', 20), { ...l('soap', 9), free: true }], want: ['soap 20', 'free soap 2'] },
    { name: 'big units count in base units', lines: [l('oil', 1, 6)], want: ['oil 1', 'free oil 3'] },
    { name: 'base and big unit lines add up', lines: [l('oil', 1, 6), l('soap', 1), l('oil', 1)], want: ['oil 1', 'soap 1', 'oil 1', 'free oil 3'] },
    { name: 'fractions of a lot give nothing', lines: [l('oil', 1.5)], want: ['oil 1.5'] },
    { name: 'scheme without buy', lines: [l('tea', 5)], want: ['tea 5'] },
    { name: 'no scheme', lines: [l('salt', 50)], want: ['salt 50'] },
    { name: 'product gone', lines: [{ pid: 'gone', qty: 10, factor: 1 }], want: ['gone 10'] },
    { name: 'typed quantities', lines: [{ ...l('soap', '10') }], want: ['soap 10', 'free soap 1'] },
  ];
  for (const c of cases) assert.deepEqual(shape(syncFree(c.lines, productOf)), c.want, c.name);
  const input = [l('soap', 10)];
  syncFree(input, productOf);
  assert.equal(input.length, 1, 'the given list is not changed');
});
