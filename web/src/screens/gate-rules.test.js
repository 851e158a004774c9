import { test } from 'node:test';
import assert from 'node:assert/strict';
import { setupProblem, padPush, padBack, padDots, greeting, preselect, resetTarget, samplePin } from './gate-rules.js';

test('setup form: names first, then the PIN, then the second PIN', () => {
  const ok = { shop: 'Patel Kirana', name: 'Ramesh', pin: '2468', pin2: '2468' };
  const cases = [
    [{}, ''],
    [{ shop: '  ' }, 'Enter shop name and your name'],
    [{ name: '' }, 'Enter shop name and your name'],
    [{ shop: '', pin: '1' }, 'Enter shop name and your name'],
    [{ pin: '123', pin2: '123' }, 'PIN must be 4 to 8 digits'],
    [{ pin: '123456789', pin2: '123456789' }, 'PIN must be 4 to 8 digits'],
    [{ pin: '12345678', pin2: '12345678' }, ''],
    [{ pin: '12a4', pin2: '12a4' }, 'PIN must be 4 to 8 digits'],
    [{ pin: ' 1234', pin2: ' 1234' }, 'PIN must be 4 to 8 digits'],
    [{ pin2: '2469' }, 'The two PINs are different'],
  ];
  for (const [over, want] of cases) assert.equal(setupProblem({ ...ok, ...over }), want, JSON.stringify(over));
});

test('the pad takes up to 8 digits and shows at least four dots', () => {
  let pin = '';
  for (const d of '123456789') pin = padPush(pin, d);
  assert.equal(pin, '12345678', 'the ninth digit is ignored');
  assert.equal(padPush('12', 'x'), '12');
  assert.equal(padBack('123'), '12');
  assert.equal(padBack(''), '');
  assert.deepEqual([padDots(''), padDots('12'), padDots('123456')], [{ filled: 0, empty: 4 }, { filled: 2, empty: 2 }, { filled: 6, empty: 0 }]);
});

test('greeting by the hour', () => {
  const at = (h, m) => greeting(new Date(2025, 0, 1, h, m));
  assert.deepEqual([at(0, 0), at(11, 59), at(12, 0), at(16, 59), at(17, 0), at(23, 59)], ['Good morning', 'Good morning', 'Good afternoon', 'Good afternoon', 'Good evening', 'Good evening']);
});

test('who is picked first, and whose PIN the reset sets', () => {
  const users = [
    { id: 'a', role: 'cashier' },
    { id: 'b', role: 'owner' },
    { id: 'c', role: 'owner' },
  ];
  assert.equal(preselect(users, 'c'), 'c');
  assert.equal(preselect(users, 'gone'), 'a');
  assert.equal(preselect([], 'a'), '');
  assert.equal(resetTarget(users, 'c').id, 'c');
  assert.equal(resetTarget(users, 'a').id, 'b', 'a cashier picked: the first owner');
  assert.equal(resetTarget([{ id: 'a', role: 'cashier' }], 'a'), null);
  assert.deepEqual([samplePin(() => 0), samplePin(() => 0.0421), samplePin(() => 0.99999)], ['0000', '0421', '9999']);
});
