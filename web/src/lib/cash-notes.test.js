import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cashNotes } from './cash-notes.js';

test('cashNotes: the exact total, then rounded-up amounts above it, at most five', () => {
  const cases = [
    [133, [133, 140, 150, 200, 500]],
    [133.2, [133.2, 134, 140, 150, 200]],
    [40, [40, 50, 100, 500, 2000]],
    [450, [450, 500, 2000]],
    [1999.5, [1999.5, 2000]],
    [2000, [2000]],
    [2350, [2350, 2400, 2500, 4000]],
    [0.5, [0.5, 1, 10, 50, 100]],
    ['1,499', [1499, 1500, 2000]],
  ];
  for (const [total, want] of cases) assert.deepEqual(cashNotes(total), want, `total ${total}`);
});
