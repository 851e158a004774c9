import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createWedge } from './wedge.js';

/** Feeds keys typed `gap` ms apart (a number, or a list of gaps), ending with `end` after `endGap` ms. */
function burst(text, gap, end = 'Enter', endGap = gap, extra = {}) {
  const w = createWedge();
  const steps = [];
  let t = 1000;
  [...text].forEach((ch, i) => {
    if (i > 0) t += Array.isArray(gap) ? gap[i - 1] : gap;
    steps.push(w.key({ key: ch, t, ...extra }));
  });
  t += endGap;
  steps.push(w.key({ key: end, t, ...extra }));
  return steps;
}

const last = (steps) => steps[steps.length - 1];

test('scanner bursts against typing', () => {
  const cases = [
    { name: 'EAN-13 at 5 ms a key, Enter', text: '8901234567890', gap: 5, want: '8901234567890' },
    { name: 'ends with Tab', text: '8901234567890', gap: 5, end: 'Tab', want: '8901234567890' },
    { name: 'four characters are enough', text: 'A1B2', gap: 10, want: 'A1B2' },
    { name: 'three are not', text: 'A1B', gap: 10, want: null },
    { name: 'average gap just below 40 ms', text: 'ABCDE', gap: 39, endGap: 10, want: 'ABCDE' },
    { name: 'average gap of 40 ms is typing', text: 'ABCDE', gap: 40, endGap: 10, want: null },
    { name: 'a person typing 4 characters by hand', text: '1234', gap: 150, endGap: 100, want: null },
    { name: 'a fast typist at 60 ms a key', text: '123456', gap: 60, endGap: 60, want: null },
    { name: 'Enter 120 ms after the last key', text: '8901234567890', gap: 5, endGap: 120, want: null },
    { name: 'Enter 119 ms after the last key', text: '8901234567890', gap: 5, endGap: 119, want: '8901234567890' },
    { name: 'spaces around the code are trimmed', text: ' 12345 ', gap: 5, want: '12345' },
    { name: 'a pause over 80 ms starts a new burst: only the fast tail counts', text: '99' + '123456', gap: [5, 200, 5, 5, 5, 5, 5], endGap: 5, want: '123456' },
    { name: 'a pause that leaves 3 fast keys is no scan', text: 'abcd' + 'xyz', gap: [5, 5, 5, 90, 5, 5], endGap: 5, want: null },
  ];
  for (const c of cases) {
    const got = last(burst(c.text, c.gap, c.end, c.endGap));
    assert.deepEqual(got, c.want ? { kind: 'scan', code: c.want } : { kind: 'reset' }, c.name);
  }
});

test('the first key of a burst asks the listener to note the field; Shift and CapsLock do not count', () => {
  const w = createWedge();
  assert.deepEqual(w.key({ key: 'A', t: 0 }), { kind: 'start' });
  assert.deepEqual(w.key({ key: 'Shift', t: 2 }), { kind: 'none' });
  assert.deepEqual(w.key({ key: 'B', t: 4 }), { kind: 'add' });
  assert.deepEqual(w.key({ key: 'CapsLock', t: 5 }), { kind: 'none' });
  assert.deepEqual(w.key({ key: 'C', t: 8 }), { kind: 'add' });
  assert.deepEqual(w.key({ key: 'D', t: 200 }), { kind: 'start' }, 'after a pause the burst starts again');
  assert.equal(w.length, 1);
});

test('modifier keys, text composition, the sign-in screen and password fields drop the burst', () => {
  for (const extra of [{ mod: true }, { composing: true }, { blocked: true }]) {
    const w = createWedge();
    for (let i = 0; i < 6; i++) w.key({ key: String(i), t: i * 5 });
    assert.deepEqual(w.key({ key: 'x', t: 31, ...extra }), { kind: 'reset' }, JSON.stringify(extra));
    assert.equal(w.length, 0);
    assert.deepEqual(w.key({ key: 'Enter', t: 33 }), { kind: 'reset' }, 'nothing left to scan');
  }
  // A PIN typed fast on the sign-in screen never is a scan, whatever its speed.
  assert.deepEqual(last(burst('123456', 5, 'Enter', 5, { blocked: true })), { kind: 'reset' });
});

test('any other key drops the burst; a scan empties it', () => {
  const w = createWedge();
  for (let i = 0; i < 6; i++) w.key({ key: String(i), t: i * 5 });
  assert.deepEqual(w.key({ key: 'Backspace', t: 31 }), { kind: 'reset' });
  assert.deepEqual(w.key({ key: 'Enter', t: 33 }), { kind: 'reset' });
  for (let i = 0; i < 5; i++) w.key({ key: 'a', t: 100 + i * 5 });
  assert.deepEqual(w.key({ key: 'Enter', t: 125 }), { kind: 'scan', code: 'aaaaa' });
  assert.equal(w.length, 0);
  assert.deepEqual(w.key({ key: 'Enter', t: 126 }), { kind: 'reset' }, 'a second Enter is not a second scan');
});
