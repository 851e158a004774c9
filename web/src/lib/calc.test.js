import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { calcBill, billCalc, isInterstate } from './calc.js';
import { withDefaults } from './settings.js';

/** Picks the named fields, so a table row states only what it checks. */
const pick = (o, keys) => Object.fromEntries(keys.map((k) => [k, o[k]]));
const TOTALS = ['gross', 'billDisc', 'taxable', 'tax', 'cgst', 'sgst', 'igst', 'preRound', 'total', 'roundOff'];
const LINE = ['taxable', 'tax', 'cgst', 'sgst', 'igst', 'total'];

describe('calcBill', () => {
  test('the worked example: inclusive, intrastate, bill discount spread over the lines', () => {
    const r = calcBill(
      [
        { qty: 2, rate: 59, gst: 18 },
        { qty: 1, rate: 28, disc: 10, gst: 5 },
      ],
      { inclusive: true, billDisc: 10, interstate: false, roundOff: true, gstOn: true },
    );
    assert.deepEqual(pick(r.lines[0], LINE), { taxable: 93.02, tax: 16.74, cgst: 8.37, sgst: 8.37, igst: 0, total: 109.76 });
    assert.deepEqual(pick(r.lines[1], LINE), { taxable: 22.32, tax: 1.12, cgst: 0.56, sgst: 0.56, igst: 0, total: 23.44 });
    assert.deepEqual(pick(r, TOTALS), {
      gross: 143.2, billDisc: 10, taxable: 115.34, tax: 17.86, cgst: 8.93, sgst: 8.93, igst: 0,
      preRound: 133.2, total: 133, roundOff: -0.2,
    });
    assert.deepEqual(r.byRate, {
      18: { rate: 18, taxable: 93.02, cgst: 8.37, sgst: 8.37, igst: 0 },
      5: { rate: 5, taxable: 22.32, cgst: 0.56, sgst: 0.56, igst: 0 },
    });
  });

  test('single lines: inclusive or exclusive, intra- or interstate, GST off, rounding', () => {
    const cases = [
      {
        name: 'inclusive 100 at 18 %: SGST takes the odd paisa',
        line: { qty: 1, rate: 100, gst: 18 },
        opts: { inclusive: true, roundOff: true },
        want: { taxable: 84.75, tax: 15.25, cgst: 7.63, sgst: 7.62, igst: 0, total: 100 },
        bill: { preRound: 100, total: 100, roundOff: 0 },
      },
      {
        name: 'inclusive 100 at 18 % interstate: all of it IGST',
        line: { qty: 1, rate: 100, gst: 18 },
        opts: { inclusive: true, interstate: true, roundOff: true },
        want: { taxable: 84.75, tax: 15.25, cgst: 0, sgst: 0, igst: 15.25, total: 100 },
        bill: { igst: 15.25, cgst: 0, sgst: 0 },
      },
      {
        name: 'exclusive 3 × 33.33 at 12 % with 5 % line discount',
        line: { qty: 3, rate: 33.33, disc: 5, gst: 12 },
        opts: { inclusive: false, roundOff: false },
        // base 94.9905 → taxable 94.99, tax 11.3988 → 11.40
        want: { taxable: 94.99, tax: 11.4, cgst: 5.7, sgst: 5.7, igst: 0, total: 106.39 },
        bill: { preRound: 106.39, total: 106.39, roundOff: 0 },
      },
      {
        name: 'exclusive at 5 % interstate',
        line: { qty: 2, rate: 50.5, gst: 5 },
        opts: { inclusive: false, interstate: true, roundOff: true },
        want: { taxable: 101, tax: 5.05, cgst: 0, sgst: 0, igst: 5.05, total: 106.05 },
        bill: { preRound: 106.05, total: 106, roundOff: -0.05 },
      },
      {
        name: 'GST off: every rate counts as 0 %, the amount is all taxable',
        line: { qty: 2, rate: 59, gst: 18 },
        opts: { inclusive: true, gstOn: false, roundOff: true },
        want: { taxable: 118, tax: 0, cgst: 0, sgst: 0, igst: 0, total: 118 },
        bill: { tax: 0, total: 118 },
      },
      {
        name: 'preRound 117.99 rounds up to 118',
        line: { qty: 1, rate: 117.99, gst: 0 },
        opts: { inclusive: false, roundOff: true },
        want: { taxable: 117.99, total: 117.99 },
        bill: { preRound: 117.99, total: 118, roundOff: 0.01 },
      },
      {
        name: 'preRound 133.50: a half rupee goes up',
        line: { qty: 1, rate: 133.5, gst: 0 },
        opts: { inclusive: false, roundOff: true },
        want: { total: 133.5 },
        bill: { total: 134, roundOff: 0.5 },
      },
      {
        name: 'rounding off: the total keeps its paise',
        line: { qty: 1, rate: 133.5, gst: 0 },
        opts: { inclusive: false, roundOff: false },
        want: { total: 133.5 },
        bill: { total: 133.5, roundOff: 0 },
      },
      {
        name: 'typed text and out-of-range discounts are read as numbers and clamped',
        line: { qty: '2', rate: '1,000', disc: '150', gst: '18' },
        opts: { inclusive: true, roundOff: true },
        want: { taxable: 0, tax: 0, total: 0 },
        bill: { gross: 0, total: 0 },
      },
    ];
    for (const c of cases) {
      const r = calcBill([c.line], c.opts);
      assert.deepEqual(pick(r.lines[0], Object.keys(c.want)), c.want, c.name);
      assert.deepEqual(pick(r, Object.keys(c.bill)), c.bill, c.name);
    }
  });

  test('the saved line carries its numbers, and GST 0 when GST is off', () => {
    const r = calcBill([{ pid: 'p1', name: 'Tea', qty: '2', rate: '59', disc: '', gst: 18 }], { gstOn: false });
    assert.deepEqual(pick(r.lines[0], ['pid', 'name', 'qty', 'rate', 'disc', 'gst']), { pid: 'p1', name: 'Tea', qty: 2, rate: 59, disc: 0, gst: 0 });
    assert.deepEqual(Object.keys(r.byRate), ['0']);
  });

  test('a bill discount larger than the bill is cut to the bill and leaves every line at 0', () => {
    const r = calcBill(
      [
        { qty: 1, rate: 80, gst: 18 },
        { qty: 2, rate: 10, gst: 5 },
      ],
      { inclusive: false, billDisc: 500, roundOff: true },
    );
    assert.equal(r.billDisc, 100);
    assert.equal(r.gross, 100);
    for (const l of r.lines) assert.deepEqual(pick(l, LINE), { taxable: 0, tax: 0, cgst: 0, sgst: 0, igst: 0, total: 0 });
    assert.deepEqual(pick(r, ['taxable', 'tax', 'total', 'roundOff']), { taxable: 0, tax: 0, total: 0, roundOff: 0 });
  });

  test('a negative bill discount counts as none; an empty bill is all zero', () => {
    const r = calcBill([{ qty: 1, rate: 100, gst: 0 }], { billDisc: -20 });
    assert.equal(r.billDisc, 0);
    assert.equal(r.total, 100);
    const e = calcBill([], { billDisc: 10, roundOff: true });
    assert.deepEqual(pick(e, TOTALS), { gross: 0, billDisc: 0, taxable: 0, tax: 0, cgst: 0, sgst: 0, igst: 0, preRound: 0, total: 0, roundOff: 0 });
  });

  test('bill sums add the rounded line values, so they match the printed lines', () => {
    // Three lines of 0.333… tax each: summing unrounded values would give 1.00, the lines print 0.33 each.
    const lines = [1, 2, 3].map(() => ({ qty: 1, rate: 3.3333, gst: 10 }));
    const r = calcBill(lines, { inclusive: false });
    assert.equal(r.lines[0].tax, 0.33);
    assert.equal(r.tax, 0.99);
    assert.equal(r.taxable, 9.99);
    assert.equal(r.byRate['10'].cgst + r.byRate['10'].sgst, 0.99);
  });

  test('does not change the lines it is given', () => {
    const lines = [{ qty: '2', rate: '10', gst: 18 }];
    const copy = structuredClone(lines);
    calcBill(lines, { billDisc: 5 });
    assert.deepEqual(lines, copy);
  });
});

// ---- billCalc: the shop's settings, offers, coupon and points worked in ----

const TODAY = '2025-06-15';
const products = {
  tea: { id: 'tea', name: 'Tea 250g', retail: 120, wholesale: 100, gst: 5, category: 'Grocery', brand: 'Leafy' },
  soap: { id: 'soap', name: 'Soap', retail: 40, gst: 18, category: 'Toiletry', brand: 'Fresh' },
  paste: { id: 'paste', name: 'Toothpaste', retail: 90, gst: 18, category: 'Toiletry', brand: 'Smile' },
  brush: { id: 'brush', name: 'Brush', retail: 30, gst: 18, category: 'Toiletry', brand: 'Smile' },
};
const customers = {
  guj: { id: 'guj', name: 'Asha', state: '24', points: 500 },
  mh: { id: 'mh', name: 'Ravi', state: '27', points: 0 },
  few: { id: 'few', name: 'Meena', state: '24', points: 40 },
  nostate: { id: 'nostate', name: 'Kiran', state: '', points: 0 },
};

function ctx(over = {}) {
  return {
    settings: withDefaults({ roundOff: false, ...over.settings }),
    productOf: (id) => products[id],
    customerOf: (id) => customers[id],
    offers: over.offers || [],
    today: over.today || TODAY,
  };
}
const line = (pid, qty, extra = {}) => ({ pid, name: products[pid].name, qty, factor: 1, rate: products[pid].retail, gst: products[pid].gst, disc: '', ...extra });
const bill = (lines, extra = {}) => ({ mode: 'retail', customerId: '', lines, billDisc: '', points: '', coupon: '', ...extra });

describe('billCalc', () => {
  test('interstate only with GST on and two known, different states', () => {
    const s = withDefaults({});
    const cases = [
      [customers.mh, s, true],
      [customers.guj, s, false],
      [null, s, false], // walk-in
      [customers.nostate, s, false],
      [customers.mh, withDefaults({ gstOn: false }), false],
      [customers.mh, withDefaults({ state: '' }), false],
    ];
    for (const [c, settings, want] of cases) assert.equal(isInterstate(c, settings), want, `${c?.name} / ${settings.state} / ${settings.gstOn}`);
    const r = billCalc(bill([line('soap', 1)], { customerId: 'mh' }), ctx());
    assert.ok(r.igst > 0 && r.cgst === 0, 'a customer from another state pays IGST');
    assert.equal(r.interstate, true);
  });

  test('inclusive by the bill type: retail includes GST, wholesale adds it on top', () => {
    const retail = billCalc(bill([line('soap', 1)]), ctx());
    assert.deepEqual(pick(retail, ['taxable', 'tax', 'total']), { taxable: 33.9, tax: 6.1, total: 40 });
    const wholesale = billCalc(bill([line('soap', 1)], { mode: 'wholesale' }), ctx());
    assert.deepEqual(pick(wholesale, ['taxable', 'tax', 'total']), { taxable: 40, tax: 7.2, total: 47.2 });
  });

  test('category and brand offers: the best percent, only on lines without a typed rate or discount', () => {
    const offers = [
      { id: 'o1', type: 'category', name: 'Toiletry week', target: 'Toiletry', pct: 10, mode: '' },
      { id: 'o2', type: 'brand', name: 'Smile days', target: 'Smile', pct: 15, mode: 'both' },
      { id: 'o3', type: 'brand', name: 'Smile again', target: 'Smile', pct: 15 }, // equal: the first stays
      { id: 'o4', type: 'category', name: 'Wholesale only', target: 'Toiletry', pct: 50, mode: 'wholesale' },
      { id: 'o5', type: 'category', name: 'Switched off', target: 'Toiletry', pct: 60, active: false },
      { id: 'o6', type: 'category', name: 'Expired', target: 'Toiletry', pct: 70, to: '2025-06-14' },
      { id: 'o7', type: 'category', name: 'Not yet', target: 'Toiletry', pct: 80, from: '2025-06-16' },
    ];
    const lines = [
      line('soap', 1), // Toiletry → 10 %
      line('paste', 1), // Toiletry and Smile → 15 %
      line('brush', 1, { rateEdited: true, rate: 25 }), // hand-typed rate: none
      line('brush', 1, { disc: 5 }), // typed discount: keeps 5
      { ...line('soap', 1), rate: 0, free: true }, // free line: none
      line('tea', 1), // no offer for Grocery
      { pid: '', name: 'Loose item', qty: 1, rate: 10, gst: 0, disc: '' }, // no product: none
    ];
    const r = billCalc(bill(lines), ctx({ offers }));
    assert.deepEqual(r.offers.lineDisc, [10, 15, 0, 0, 0, 0, 0]);
    assert.deepEqual(r.lines.map((l) => l.disc), [10, 15, 0, 5, 0, 0, 0]);
    assert.deepEqual(r.lines.map((l) => !!l.autoDisc), [true, true, false, false, false, false, false]);
    assert.deepEqual(r.offers.applied, [
      { id: 'o1', name: 'Toiletry week (10% off)', amount: 0 },
      { id: 'o2', name: 'Smile days (15% off)', amount: 0 },
    ]);
    assert.equal(lines[0].disc, '', 'the cart keeps the typed value');
    assert.equal(r.lines[0].total, 36);
    // On the boundary days the dated offers count.
    const onLastDay = billCalc(bill([line('soap', 1)]), ctx({ offers: [offers[5]], today: '2025-06-14' }));
    assert.deepEqual(onLastDay.offers.lineDisc, [70]);
  });

  test('combos: the number of complete sets, the saving against the separate prices', () => {
    const combo = { id: 'c1', type: 'combo', name: 'Smile kit', items: [{ pid: 'paste', qty: 2 }, { pid: 'brush' }], price: 180 };
    const cases = [
      // 2 paste + 1 brush = 210 separately, 180 as a kit: 30 saved per set.
      { lines: [line('paste', 2), line('brush', 1)], n: 1, off: 30 },
      { lines: [line('paste', 5), line('brush', 3)], n: 2, off: 60 }, // paste limits it to 2 sets
      { lines: [line('paste', 3), line('paste', 1), line('brush', 2)], n: 2, off: 60 }, // lines of one product add up
      { lines: [line('paste', 1), line('brush', 5)], n: 0, off: 0 },
      { lines: [line('paste', 2), { ...line('brush', 1), free: true, rate: 0 }], n: 0, off: 0 }, // free lines do not count
    ];
    for (const c of cases) {
      const r = billCalc(bill(c.lines), ctx({ offers: [combo] }));
      assert.equal(r.combo, c.off, `${c.n} sets`);
      const gross = c.lines.reduce((s, l) => s + l.qty * l.rate, 0);
      assert.equal(r.billDisc, c.off);
      assert.equal(r.total, gross - c.off);
      assert.deepEqual(r.offers.applied, c.n ? [{ id: 'c1', name: `Smile kit × ${c.n}`, amount: c.off }] : []);
    }
    // A combo dearer than its parts saves nothing and is not listed.
    const dear = billCalc(bill([line('paste', 2), line('brush', 1)]), ctx({ offers: [{ ...combo, price: 250 }] }));
    assert.equal(dear.combo, 0);
    assert.deepEqual(dear.offers.applied, []);
  });

  describe('coupons', () => {
    const coupon = (over) => ({ id: 'k1', type: 'coupon', name: 'Coupon', code: 'SAVE10', pct: 10, used: 0, ...over });
    const lines = [line('paste', 2), line('soap', 1)]; // gross 220

    test('refusals, each with its text, take nothing off', () => {
      const cases = [
        { offers: [], code: 'SAVE10', err: 'Coupon code not valid' },
        { offers: [coupon({ active: false })], code: 'SAVE10', err: 'Coupon code not valid' },
        { offers: [coupon({ to: '2025-06-01' })], code: 'SAVE10', err: 'Coupon code not valid' },
        { offers: [coupon({ mode: 'wholesale' })], code: 'SAVE10', err: 'Coupon code not valid' },
        { offers: [coupon({ minBill: 500 })], code: 'SAVE10', err: 'Coupon needs a bill of ₹500.00' },
        { offers: [coupon({ maxUses: 5, used: 5 })], code: 'SAVE10', err: 'Coupon has been fully used' },
        // The minimum is checked before the uses.
        { offers: [coupon({ minBill: 1000, maxUses: 1, used: 3 })], code: 'SAVE10', err: 'Coupon needs a bill of ₹1,000.00' },
      ];
      for (const c of cases) {
        const r = billCalc(bill(lines, { coupon: c.code }), ctx({ offers: c.offers }));
        assert.equal(r.couponErr, c.err);
        assert.equal(r.coupon, null);
        assert.equal(r.billDisc, 0);
        assert.equal(r.total, 220);
      }
    });

    test('reductions: percent of the bill after other reductions, flat up to the bill, capped by maxOff', () => {
      const cases = [
        { name: 'percent', offer: coupon({}), off: 22 },
        { name: 'lower-case code typed', offer: coupon({}), code: 'save10', off: 22 },
        { name: 'percent after a typed discount of 20', offer: coupon({}), billDisc: 20, off: 20, disc: 40 },
        { name: 'percent capped', offer: coupon({ pct: 50, maxOff: 30 }), off: 30 },
        { name: 'flat', offer: coupon({ pct: undefined, flat: 50 }), off: 50 },
        { name: 'flat above the bill', offer: coupon({ pct: undefined, flat: 500 }), off: 220 },
        { name: 'flat above what is left after the discount', offer: coupon({ pct: undefined, flat: 500 }), billDisc: 200, off: 20, disc: 220 },
        { name: 'exactly the minimum bill', offer: coupon({ minBill: 220 }), off: 22 },
        { name: 'uses left', offer: coupon({ maxUses: 5, used: 4 }), off: 22 },
      ];
      for (const c of cases) {
        const r = billCalc(bill(lines, { coupon: c.code || 'SAVE10', billDisc: c.billDisc ?? '' }), ctx({ offers: [c.offer] }));
        assert.equal(r.couponErr, '', c.name);
        assert.deepEqual(r.coupon, { id: 'k1', code: 'SAVE10', off: c.off }, c.name);
        assert.equal(r.billDisc, c.disc ?? c.off, c.name);
        assert.deepEqual(r.offers.applied.at(-1), { id: 'k1', name: 'Coupon SAVE10', amount: c.off }, c.name);
      }
    });
  });

  describe('loyalty points', () => {
    const loyal = { loyalty: { on: true, per: 100, value: 0.5, min: 50 } };

    test('limits: feature and scheme on, the minimum held, whole points, what the customer holds, the bill', () => {
      const lines = [line('paste', 1)]; // 90
      const cases = [
        { name: 'redeems typed points', settings: loyal, cust: 'guj', typed: 40, used: 40, value: 20, total: 70 },
        { name: 'whole points only', settings: loyal, cust: 'guj', typed: '40.8', used: 40, value: 20 },
        { name: 'no more than held', settings: { loyalty: { on: true, value: 1 } }, cust: 'few', typed: 60, used: 40, value: 40, total: 50 },
        { name: 'below the minimum held', settings: loyal, cust: 'few', typed: 10, used: 0, value: 0, total: 90 },
        { name: 'never more than the bill', settings: loyal, cust: 'guj', typed: 500, used: 180, value: 90, total: 0 },
        { name: 'scheme off', settings: { loyalty: { on: false, value: 1 } }, cust: 'guj', typed: 10, used: 0, value: 0 },
        { name: 'feature off', settings: { ...loyal, off: ['loyalty'] }, cust: 'guj', typed: 10, used: 0, value: 0 },
        { name: 'walk-in', settings: loyal, cust: '', typed: 10, used: 0, value: 0 },
        { name: 'empty value counts 1 rupee', settings: { loyalty: { on: true } }, cust: 'guj', typed: 30, used: 30, value: 30, total: 60 },
      ];
      for (const c of cases) {
        const r = billCalc(bill(lines, { customerId: c.cust, points: c.typed }), ctx({ settings: c.settings }));
        assert.equal(r.points, c.used, c.name);
        assert.equal(r.pointsValue, c.value, c.name);
        assert.equal(r.billDisc, c.value, c.name);
        if (c.total !== undefined) assert.equal(r.total, c.total, c.name);
      }
    });

    test('points worth more than a rounded bill stop at the bill; a coupon is judged after points', () => {
      const settings = { roundOff: true, loyalty: { on: true, value: 1 } };
      // 90.40 bill, rounding on: 90 points take it to 0.40, rounded to 0.
      const r = billCalc(bill([{ ...line('paste', 1), rate: 90.4 }], { customerId: 'guj', points: 200 }), ctx({ settings }));
      assert.equal(r.points, 90);
      assert.equal(r.total, 0);
      const offers = [{ id: 'k', type: 'coupon', code: 'TEN', pct: 10 }];
      const withCoupon = billCalc(bill([line('paste', 1)], { customerId: 'guj', points: 40, coupon: 'TEN' }), ctx({ settings, offers }));
      assert.equal(withCoupon.coupon.off, 5); // 10 % of 90 − 40
      assert.equal(withCoupon.total, 45);
    });
  });

  test('everything together: offers, combo, typed discount, points and coupon make one bill discount', () => {
    const offers = [
      { id: 'cat', type: 'category', name: 'Grocery fest', target: 'Grocery', pct: 10 },
      { id: 'kit', type: 'combo', name: 'Smile kit', items: [{ pid: 'paste' }, { pid: 'brush' }], price: 100 },
      { id: 'cp', type: 'coupon', code: 'FLAT25', flat: 25 },
    ];
    const b = bill([line('tea', 2), line('paste', 1), line('brush', 1)], { customerId: 'guj', billDisc: 10, points: 20, coupon: 'FLAT25' });
    const r = billCalc(b, ctx({ offers, settings: { loyalty: { on: true, value: 1 }, roundOff: true } }));
    // Tea 2 × 120 less 10 % = 216; paste 90; brush 30: gross 336.
    assert.equal(r.gross, 336);
    assert.equal(r.combo, 20);
    // typed 10 + points 20 + combo 20 = 50, then the coupon's flat 25.
    assert.equal(r.billDisc, 75);
    assert.equal(r.total, 261);
    assert.deepEqual(r.offers.applied.map((a) => a.name), ['Grocery fest (10% off)', 'Smile kit × 1', 'Coupon FLAT25']);
  });
});
