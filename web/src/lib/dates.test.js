import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pad, ymd, dmy, hm, fromYmd, finYear, finYearOf, fyLabel, fyKey, fyRange } from './dates.js';

// Every helper works in the browser's local time; run each check under zones
// on both sides of Greenwich so a UTC slip shows up as a wrong day or year.
const ZONES = ['Asia/Kolkata', 'UTC', 'America/Los_Angeles'];
function inZones(fn) {
  const saved = process.env.TZ;
  try {
    for (const tz of ZONES) {
      process.env.TZ = tz;
      fn(tz);
    }
  } finally {
    if (saved === undefined) delete process.env.TZ;
    else process.env.TZ = saved;
  }
}

test('the financial year turns between 31 March and 1 April, local time', () => {
  const cases = [
    [[2026, 2, 31, 23, 59, 59, 999], '25-26', 'fy2526', 2025],
    [[2026, 3, 1, 0, 0, 0, 0], '26-27', 'fy2627', 2026],
    [[2025, 2, 31, 12, 0], '24-25', 'fy2425', 2024],
    [[2025, 3, 1, 9, 30], '25-26', 'fy2526', 2025],
    [[2026, 0, 1, 0, 0], '25-26', 'fy2526', 2025],
    [[2025, 11, 31, 23, 59], '25-26', 'fy2526', 2025],
    [[2000, 0, 15], '99-00', 'fy9900', 1999],
    [[2009, 5, 1], '09-10', 'fy0910', 2009],
  ];
  inZones((tz) => {
    for (const [parts, label, key, start] of cases) {
      const t = new Date(...parts).getTime();
      const at = `${tz} ${parts.join('-')}`;
      assert.deepEqual(finYear(t), { start, label, key }, at);
      assert.equal(fyLabel(t), label, at);
      assert.equal(fyKey(new Date(t)), key, at);
    }
  });
});

test('a time that is 31 March in UTC but 1 April in India belongs to the new year there', () => {
  process.env.TZ = 'Asia/Kolkata';
  try {
    const t = Date.UTC(2026, 2, 31, 19, 0); // 00:30 on 1 April in India
    assert.equal(fyKey(t), 'fy2627');
    assert.equal(ymd(t), '2026-04-01');
    assert.equal(dmy(t), '01-04-2026');
    assert.equal(hm(t), '00:30');
  } finally {
    delete process.env.TZ;
  }
});

test('financial-year ranges are contiguous and hold their own boundaries', () => {
  inZones((tz) => {
    for (const start of [2024, 2025, 2026]) {
      const { from, to } = fyRange(start);
      assert.equal(finYear(from).start, start, `${tz} from`);
      assert.equal(finYear(to - 1).start, start, `${tz} last ms`);
      assert.equal(finYear(to).start, start + 1, `${tz} to`);
      assert.deepEqual(fyRange(finYearOf(start + 1)).from, to, `${tz} next year starts where this ends`);
    }
  });
});

test('ymd, dmy and hm write local dates and times, empty for no time', () => {
  inZones((tz) => {
    const cases = [
      [[2025, 0, 5, 7, 3], '2025-01-05', '05-01-2025', '07:03'],
      [[2025, 11, 31, 23, 59], '2025-12-31', '31-12-2025', '23:59'],
      [[2024, 1, 29, 0, 0], '2024-02-29', '29-02-2024', '00:00'],
      [[2026, 2, 31, 12, 30], '2026-03-31', '31-03-2026', '12:30'],
    ];
    for (const [parts, day, shown, time] of cases) {
      const t = new Date(...parts).getTime();
      assert.equal(ymd(t), day, tz);
      assert.equal(ymd(new Date(t)), day, tz);
      assert.equal(dmy(t), shown, tz);
      assert.equal(hm(t), time, tz);
      assert.equal(fromYmd(day), new Date(parts[0], parts[1], parts[2]).getTime(), tz);
    }
  });
  for (const missing of [null, undefined, '', NaN, 'soon']) {
    assert.equal(dmy(missing), '', `dmy(${missing})`);
    assert.equal(hm(missing), '', `hm(${missing})`);
  }
  assert.equal(ymd(null), '');
});

test('fromYmd refuses text that is not a calendar day', () => {
  for (const bad of ['2025-02-30', '2025-13-01', '31-03-2025', '2025-3-31', '', null, 'today']) {
    assert.ok(Number.isNaN(fromYmd(bad)), `fromYmd(${bad})`);
  }
  inZones((tz) => {
    for (const day of ['2025-03-31', '2025-04-01', '2024-02-29']) assert.equal(ymd(fromYmd(day)), day, tz);
  });
});

test('pad zero-fills to a width and leaves longer numbers whole', () => {
  const cases = [
    [[7, 4], '0007'],
    [[42, 6], '000042'],
    [[12345, 4], '12345'],
    [[5], '05'],
    [[0, 6], '000000'],
  ];
  for (const [args, want] of cases) assert.equal(pad(...args), want, `pad(${args})`);
});
