import { test } from 'node:test';
import assert from 'node:assert/strict';
import { runQuery, textForm, compare } from './query.js';

const docs = {
  p3: { name: 'Tea', stock: 5, tags: ['hot', 'leaf'], cat: 'drinks' },
  p1: { name: 'Atta', stock: 0, cat: 'flour' },
  p2: { name: 'Bread', stock: '5', tags: ['bakery'] },
  p4: { name: 'Dal', stock: 12.5, cat: null },
  p5: { name: 'Eggs', active: false, stock: -2 },
};
const ids = (list) => list.map((d) => d.id);

test('conditions match the way the server matches them', () => {
  const cases = [
    ['== number does not match the text "5"', [['stock', '==', 5]], ['p3']],
    ['== text does not match the number', [['stock', '==', '5']], ['p2']],
    ['!= matches documents without the field', [['cat', '!=', 'drinks']], ['p1', 'p2', 'p4', 'p5']],
    ['== null finds missing and null fields', [['cat', '==', null]], ['p2', 'p4', 'p5']],
    ['> skips documents without the field', [['active', '>', 'a']], ['p5']],
    ['> is numeric between numbers, by text form against the text "5"', [['stock', '>', 4]], ['p2', 'p3', 'p4']],
    ['> 10: 12.5 and 5 compare as numbers, the text "5" as text', [['stock', '>', 10]], ['p2', 'p4']],
    ['>= and <= bound a range (the text "5" falls in it as text)', [['stock', '>=', 0], ['stock', '<=', 5]], ['p1', 'p2', 'p3']],
    ['< number against text compares text forms', [['stock', '<', '6']], ['p1', 'p2', 'p3', 'p4', 'p5']],
    ['array-contains', [['tags', 'array-contains', 'leaf']], ['p3']],
    ['array-contains on a non-array', [['name', 'array-contains', 'Tea']], []],
    ['unknown operator matches nothing', [['stock', 'like', 5]], []],
    ['conditions of another length are ignored', [['stock', '==']], ['p1', 'p2', 'p3', 'p4', 'p5']],
    ['== false is not == missing', [['active', '==', false]], ['p5']],
  ];
  for (const [name, where, want] of cases) assert.deepEqual(ids(runQuery(docs, { where })), want, name);
});

test('ordering puts documents holding the field first in both directions', () => {
  const numeric = [['stock', '!=', '5']];
  const cases = [
    ['no order: identifier ascending', [], undefined, ['p1', 'p2', 'p3', 'p4', 'p5']],
    ['cat ascending, missing and null last', [], ['cat', 'asc'], ['p3', 'p1', 'p2', 'p4', 'p5']],
    ['cat descending, missing still last', [], ['cat', 'desc'], ['p1', 'p3', 'p2', 'p4', 'p5']],
    ['numbers numerically, not as text', numeric, ['stock'], ['p5', 'p1', 'p3', 'p4']],
    ['numbers descending', numeric, ['stock', 'desc'], ['p4', 'p3', 'p1', 'p5']],
  ];
  for (const [name, where, orderBy, want] of cases) assert.deepEqual(ids(runQuery(docs, { where, orderBy })), want, name);
});

test('equal values keep identifier order even when descending', () => {
  const d = { b: { t: 1 }, a: { t: 1 }, c: { t: 2 } };
  assert.deepEqual(ids(runQuery(d, { orderBy: ['t', 'desc'] })), ['c', 'a', 'b']);
});

test('limits: 1..5000 as given, anything else 5000', () => {
  const many = {};
  for (let i = 0; i < 5003; i++) many[`k${String(i).padStart(5, '0')}`] = { n: i };
  const cases = [[2, 2], [0, 5000], [-1, 5000], [6000, 5000], [undefined, 5000], [5000, 5000]];
  for (const [limit, want] of cases) assert.equal(runQuery(many, { limit }).length, want, `limit ${limit}`);
});

test('results are copies carrying their identifier', () => {
  const d = { x: { id: 'stale', nested: { q: 1 } } };
  const [r] = runQuery(d, {});
  assert.equal(r.id, 'x');
  r.nested.q = 9;
  assert.equal(d.x.nested.q, 1);
});

test('text forms of numbers follow the server', () => {
  const cases = [[1e6, '1e+06'], [1234567, '1.234567e+06'], [999999, '999999'], [0.0001, '0.0001'], [0.00001, '1e-05'], [-2.5, '-2.5'], [true, 'true'], [undefined, '<nil>']];
  for (const [v, want] of cases) assert.equal(textForm(v), want, String(v));
  assert.equal(compare(10, 9), 1, 'numbers numerically');
  assert.equal(compare('10', '9'), -1, 'texts by bytes');
  assert.equal(compare('Z', 'a'), -1, 'capitals first');
});
