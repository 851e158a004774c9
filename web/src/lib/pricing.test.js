import { test } from 'node:test';
import assert from 'node:assert/strict';
import { priceFor, isInclusive, unitsOf, unitPrice, repriceLine } from './pricing.js';
import { withDefaults } from './settings.js';

const rice = {
  id: 'rice',
  unit: 'kg',
  retail: 52.5,
  wholesale: 48,
  alt: { name: 'bag', factor: 25, barcode: '890', retail: 1275, wholesale: '' },
  slabs: [
    { min: 10, rate: 50, mode: 'both' },
    { min: 50, rate: 46, mode: 'wholesale' },
    { min: 30, rate: 49, mode: '' },
    { min: 0, rate: 10 }, // no minimum: ignored
    { min: 5, rate: 0 }, // no rate: ignored
  ],
};

test('priceFor: wholesale only when the product has a wholesale price above 0', () => {
  const cases = [
    [{ retail: 100, wholesale: 90 }, 'wholesale', 90],
    [{ retail: 100, wholesale: 90 }, 'retail', 100],
    [{ retail: 100, wholesale: '' }, 'wholesale', 100],
    [{ retail: 100, wholesale: 0 }, 'wholesale', 100],
    [{ retail: '1,200.50' }, 'retail', 1200.5],
    [null, 'retail', 0],
  ];
  for (const [p, mode, want] of cases) assert.equal(priceFor(p, mode), want, JSON.stringify([p, mode]));
});

test('isInclusive follows the setting of the bill type', () => {
  const s = withDefaults({});
  assert.equal(isInclusive('retail', s), true);
  assert.equal(isInclusive('wholesale', s), false);
  const flipped = withDefaults({ inclRetail: false, inclWholesale: true });
  assert.equal(isInclusive('retail', flipped), false);
  assert.equal(isInclusive('wholesale', flipped), true);
});

test('unitsOf: the base unit, and the bigger unit only with a name and a factor above 1', () => {
  assert.deepEqual(unitsOf(rice), [{ name: 'kg', factor: 1 }, { name: 'bag', factor: 25 }]);
  assert.deepEqual(unitsOf({}), [{ name: 'pcs', factor: 1 }]);
  assert.deepEqual(unitsOf({ unit: 'box', alt: { name: 'carton', factor: 1 } }), [{ name: 'box', factor: 1 }]);
  assert.deepEqual(unitsOf({ alt: { name: '', factor: 12 } }), [{ name: 'pcs', factor: 1 }]);
  assert.deepEqual(unitsOf({ alt: null }), [{ name: 'pcs', factor: 1 }]);
});

test('unitPrice: slabs first, then the bigger unit\'s own price, then the base price × factor', () => {
  const cases = [
    { name: 'below every slab', mode: 'retail', factor: 1, qty: 9, want: 52.5 },
    { name: 'reaches the 10 slab', mode: 'retail', factor: 1, qty: 10, want: 50 },
    { name: 'largest slab reached wins', mode: 'retail', factor: 1, qty: 35, want: 49 },
    { name: 'wholesale-only slab ignored on retail', mode: 'retail', factor: 1, qty: 60, want: 49 },
    { name: 'wholesale slab on wholesale', mode: 'wholesale', factor: 1, qty: 60, want: 46 },
    { name: 'wholesale below slabs: wholesale price', mode: 'wholesale', factor: 1, qty: 2, want: 48 },
    { name: 'one bag is 25 base units: the 10 slab × factor', mode: 'retail', factor: 25, qty: 25, want: 1250 },
    { name: 'two bags reach the 30 slab on retail', mode: 'retail', factor: 25, qty: 50, want: 1225 },
    { name: 'two bags reach the wholesale slab', mode: 'wholesale', factor: 25, qty: 50, want: 1150 },
  ];
  for (const c of cases) assert.equal(unitPrice(rice, c.mode, c.factor, c.qty), c.want, c.name);

  const noSlabs = { ...rice, slabs: [] };
  assert.equal(unitPrice(noSlabs, 'retail', 25, 25), 1275, 'bag retail price as it is');
  assert.equal(unitPrice(noSlabs, 'wholesale', 25, 25), 1275, 'no bag wholesale price: the bag retail price');
  assert.equal(unitPrice({ ...noSlabs, alt: { ...rice.alt, wholesale: 1150 } }, 'wholesale', 25, 25), 1150);
  assert.equal(unitPrice({ ...noSlabs, alt: { ...rice.alt, retail: '' } }, 'retail', 25, 25), 1312.5, 'derived: 52.50 × 25');
  assert.equal(unitPrice({ retail: 3.333 }, 'retail', 3, 3), 10, 'derived price is rounded to paise');
});

test('a slab with min 12 applies to one box of 12', () => {
  const pen = { retail: 10, alt: { name: 'box', factor: 12, retail: 110 }, slabs: [{ min: 12, rate: 8, mode: 'both' }] };
  assert.equal(unitPrice(pen, 'retail', 12, 12), 96);
  assert.equal(unitPrice(pen, 'retail', 1, 11), 10);
});

test('repriceLine leaves free lines, hand-typed rates and lines without a product alone', () => {
  const base = { pid: 'rice', qty: 12, factor: 1, rate: 52.5 };
  assert.equal(repriceLine(base, 'retail', rice).rate, 50, 'quantity crossed a slab');
  assert.equal(repriceLine({ ...base, factor: 25, qty: 2 }, 'wholesale', rice).rate, 1150);
  assert.equal(repriceLine({ ...base, qty: '12' }, 'retail', rice).rate, 50, 'typed quantity');
  for (const l of [{ ...base, free: true, rate: 0 }, { ...base, rateEdited: true, rate: 40 }, { ...base, pid: '' }]) {
    assert.equal(repriceLine(l, 'retail', rice), l);
  }
  assert.equal(repriceLine(base, 'retail', null), base, 'product gone');
  const unchanged = { ...base, qty: 1 };
  assert.equal(repriceLine(unchanged, 'retail', rice), unchanged, 'same rate: same object');
});
