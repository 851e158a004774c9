// The billing screen: this module owns its DOM. It draws the frame once and
// then redraws only the part a change touches (header, quick-add row, tiles,
// cart, customer, summary), keeping the focused field and its caret. Every
// change of the bill is saved as the draft at once, so a reload loses nothing.

import { S } from '../../core/state.js';
import { can } from '../../core/access.js';
import { registerScreen, registerAction, runAction, hasAction } from '../../core/registry.js';
import { pref, setPref } from '../../core/prefs.js';
import { toast, toastAction } from '../../core/toast.js';
import { confirmBox } from '../../core/modal.js';
import { onBurstStart, handleScan } from '../../core/scanner.js';
import { findElsewhere } from '../../core/code-lookup.js';
import { decodeImage, ReaderLoadError, LOAD_FAILED } from '../../core/photo-code.js';
import { num, inr } from '../../lib/money.js';
import { DEFAULT_UNIT } from '../../lib/gst.js';
import { loyaltyOn } from '../../lib/loyalty.js';
import { readCode, codeIndex } from '../../lib/scan.js';
import { leadingQty, warmSearch } from '../../lib/product-search.js';
import { addLine, repriceAll, setQty, fixQty, setUnit, setRate, setDisc, removeLine, restoreLine } from '../../lib/cart.js';
import { productOf, customerOf, calcNow, saveDraft, startNew, normalise, today, stockHere } from './bill-state.js';
import { headModel, rowModels, summaryModel, pickerOptions, lineAmount, favs, mayEditFavs } from './bill-models.js';
import { headHtml, shellHtml } from './bill-view.js';
import { cartHtml, rowHtml } from './cart-rows.js';
import { summaryHtml } from './summary-box.js';
import { customerHtml, modeForCustomer } from './customer-picker.js';
import { quickHtml, openQuickEditor, saveFavs } from './quick-add.js';
import { tileChips, tileProducts, tilesHtml } from './tiles.js';
import { holdBill, resumeHeld, clearBill } from './hold.js';
import { displayCart, openDisplay } from './customer-display.js';
import { wireSearch } from './search-box.js';
import { redraw, forget, focusRestoring, keepFocus } from './redraw.js';
import { quickItem } from './quick-item.js';
import { reprintLast } from './reprint.js';
import { saveBill } from './save-bill.js';
import { unknownCode } from '../code-not-found.js';
import { daysSince } from '../home-figures.js';

/** @type {HTMLElement|null} */
let root = null;
/** @type {ReturnType<typeof calcNow>} */
let res = null;
/** @type {ReturnType<typeof wireSearch>|null} */
let searchBox = null;
/** The tile chip chosen, kept while the page is open. */
let chip = '';
/** The bill as it was when keys began what may turn out to be a scan. */
let burstSnap = null;

const part = (name) => /** @type {HTMLElement|null} */ (root ? root.querySelector(`[data-part="${name}"]`) : null);
const onScreen = () => !!root && root.isConnected && S.view === 'bill';

function focusSearch() {
  const el = /** @type {HTMLInputElement|null} */ (root?.querySelector('[data-bill-search]'));
  if (el) el.focus();
}

// ---------------------------------------------------------------- drawing

const drawHead = () => redraw(part('head'), headHtml(headModel()));
const drawQuick = () => redraw(part('quick'), quickHtml({ items: favs(), mode: S.bill.mode, canEdit: mayEditFavs() }));

function drawTiles() {
  const el = part('tiles');
  if (pref('zr.touch', false) !== true) return redraw(el, '');
  const f = favs();
  const chips = tileChips(S.products, f.length > 0);
  if (!chips.includes(chip)) chip = chips[0] || '';
  return redraw(el, tilesHtml({ chips, chip, tiles: tileProducts(S.products, chip, f), mode: S.bill.mode, stockOf: stockHere }));
}

/** The rows' markup now in the cart table; null when unknown (drawn whole next time). */
let cartRows = null;

/**
 * The cart. Rows whose markup is unchanged stay in place, so a scan on a long
 * bill adds one row instead of rebuilding the table.
 */
function drawCart() {
  const el = part('cart');
  if (!el) return;
  const rows = rowModels(res).map(rowHtml);
  const tbody = el.querySelector('tbody');
  if (!rows.length || !tbody || !cartRows) {
    redraw(el, cartHtml(rows));
    cartRows = rows.length ? rows : null;
    return;
  }
  const before = cartRows;
  keepFocus(el, () => {
    const trs = tbody.rows;
    const holder = document.createElement('tbody');
    for (let i = 0; i < rows.length; i++) {
      if (i < before.length && rows[i] === before[i] && trs[i]) continue;
      holder.innerHTML = rows[i];
      const tr = /** @type {HTMLElement} */ (holder.firstElementChild);
      if (trs[i]) trs[i].replaceWith(tr);
      else tbody.appendChild(tr);
    }
    while (trs.length > rows.length) trs[trs.length - 1].remove();
  });
  cartRows = rows;
  forget(el);
}

function drawCust() {
  const c = customerOf(S.bill.customerId) || null;
  redraw(
    part('cust'),
    customerHtml({
      options: pickerOptions(),
      customer: c,
      days: c && typeof c.balanceSince === 'number' ? Math.max(0, daysSince(c.balanceSince, Date.now())) : 0,
      points: loyaltyOn(S.settings),
      canCollect: hasAction('collectPayment') && can('payments'),
      canAdd: hasAction('newCustomer') && can('customers.edit'),
    }),
  );
}

/** The summary, and with it the customer display. */
function drawSum() {
  redraw(part('sum'), summaryHtml(summaryModel(res)));
  displayCart(res);
}

/** Only the amounts of the cart's rows: typing a quantity keeps the table as it is. */
function drawAmounts() {
  const cart = part('cart');
  if (!cart) return;
  for (const cell of cart.querySelectorAll('[data-amt]')) {
    const c = res.lines[Number(/** @type {HTMLElement} */ (cell).dataset.amt)];
    if (c) cell.textContent = inr.format(lineAmount(c));
  }
  // Stock warnings follow the quantities on the bill.
  const rows = rowModels(res);
  for (const w of cart.querySelectorAll('[data-warn]')) {
    const r = rows[Number(/** @type {HTMLElement} */ (w).dataset.warn)];
    if (r) w.textContent = r.stock;
  }
  // The markup on record no longer matches what is shown: the next draw is whole.
  forget(cart);
  cartRows = null;
}

/** A customer that was deleted falls back to walk-in once the customers have arrived. */
function dropMissingCustomer() {
  if (S.bill.customerId && S.loaded.customers && !customerOf(S.bill.customerId)) {
    S.bill.customerId = '';
    S.bill.points = '';
    saveDraft();
  }
}

let warmed = null;
/**
 * A new product list is indexed for search and codes while the counter is
 * idle, so the next keystroke or scan does not wait for it.
 */
function warmLater() {
  if (warmed === S.products) return;
  warmed = S.products;
  const list = S.products;
  const run = () => {
    if (list !== S.products) return;
    codeIndex(list);
    warmSearch(list);
  };
  if (typeof requestIdleCallback === 'function') requestIdleCallback(run, { timeout: 1000 });
  else setTimeout(run, 50);
}

function drawParts() {
  warmLater();
  dropMissingCustomer();
  res = calcNow();
  drawHead();
  drawQuick();
  drawTiles();
  drawCart();
  drawCust();
  drawSum();
}

/**
 * After the bill changed: kept as the draft, recalculated, and the parts
 * redrawn. `cart: false` when only the summary can have changed.
 */
function changed({ cart = true, cust = false } = {}) {
  saveDraft();
  if (!onScreen()) return;
  res = calcNow();
  if (cart) drawCart();
  if (cust) drawCust();
  drawSum();
}

function render(main) {
  S.bill = normalise(S.bill);
  main.innerHTML = shellHtml({
    camera: true,
    backdate: can('bill.backdate') ? String(S.bill.date || today()) : null,
    billDisc: can('bill.rate') ? String(S.bill.billDisc ?? '') : null,
  });
  root = /** @type {HTMLElement} */ (main.querySelector('.bill'));
  cartRows = null;
  wire(root);
  drawParts();
}

/** The bill was replaced (held, resumed, cleared, saved): draw everything afresh. */
function shown() {
  if (!onScreen()) return;
  const main = /** @type {HTMLElement} */ (root.parentElement);
  render(main);
  focusSearch();
}

function soft(main) {
  if (!onScreen() || root.parentElement !== main) return render(main);
  drawParts();
  searchBox?.refresh();
}

// ---------------------------------------------------------------- actions

/** Adds a product to the bill (used by search, scans, tiles, quick-add and other screens). */
export function addToCart(product, qty = 1, factor = 1) {
  if (!product) return;
  S.bill.lines = addLine(S.bill.lines, product, qty, factor, S.bill.mode, productOf).lines;
  changed();
}

/** Adds what a code was read as: a scale label's weight, one box, or qty of the base unit. */
function addRead(hit, qty) {
  const p = hit.product;
  if (hit.scaleQty !== null) {
    addToCart(p, hit.scaleQty, 1);
    toast(`${p.name ?? ''} · ${hit.scaleQty} ${p.unit || DEFAULT_UNIT}`);
  } else if (hit.box) {
    addToCart(p, qty, num(p.alt.factor));
    toast(`Added ${p.name ?? ''} (${p.alt.name ?? ''})`);
  } else {
    addToCart(p, qty, 1);
    toast(`Added ${p.name ?? ''}`);
  }
}

/**
 * Adds what a code names among the loaded products: a weighing-scale label
 * with its weight, a product's box barcode as one box, any other code of a
 * product as qty of its base unit.
 * @returns {boolean} whether the code was known
 */
export function addCodeToCart(code, qty = 1) {
  const hit = readCode(code, { settings: S.settings, products: S.products, mode: S.bill.mode });
  if (!hit) return false;
  addRead(hit, qty);
  return true;
}

/**
 * A code the loaded products do not know may name one of a big shop's other
 * products: it is asked for before "Code not found" is shown.
 */
async function addCodeFromStore(code, qty = 1) {
  let hit;
  try {
    hit = await findElsewhere(code, { mode: S.bill.mode });
  } catch (e) {
    toast(e && e.message ? e.message : String(e), true);
    return;
  }
  if (hit) addRead(hit, qty);
  else unknownCode(code, (p) => addToCart(p));
}

export function setMode(mode) {
  const m = mode === 'wholesale' ? 'wholesale' : 'retail';
  S.bill.mode = m;
  S.bill.autoMode = false;
  S.bill.lines = repriceAll(S.bill.lines, m, productOf);
  saveDraft();
  if (!onScreen()) return;
  drawParts();
  focusSearch();
}

function chooseCustomer(id, given = null) {
  const c = given || (id ? customerOf(id) : null) || null;
  S.bill.customerId = c ? String(c.id) : '';
  S.bill.points = '';
  const sw = modeForCustomer(S.bill, c);
  if (sw) {
    S.bill.mode = sw.mode;
    S.bill.autoMode = sw.autoMode;
    S.bill.lines = repriceAll(S.bill.lines, sw.mode, productOf);
    if (sw.message) toast(sw.message);
  }
  saveDraft();
  drawParts();
}

/** The hooks saving uses to work on this screen. */
const screenHooks = {
  saving(on) {
    S.saving = on;
    if (onScreen()) drawSum();
  },
  saveDraft,
  changed: () => (onScreen() ? drawParts() : saveDraft()),
  startNew(mode) {
    startNew(mode);
    shown();
  },
};

async function save() {
  if (S.view !== 'bill') return;
  await saveBill(screenHooks);
}

async function fromPhoto(file) {
  toast('Reading code…');
  let code = '';
  try {
    code = await decodeImage(file);
  } catch (e) {
    toast(e instanceof ReaderLoadError ? LOAD_FAILED : `Could not read the photo: ${(e && e.message) || e}`, true);
    return;
  }
  if (code) handleScan(code);
  else toast('No barcode or QR code found. Hold the camera closer and keep it steady.', true);
}

/** What a scan does on the bill screen: the quantity typed before it ("3*") counts. */
function scanHere(code) {
  let qty = 1;
  const search = /** @type {HTMLInputElement|null} */ (root?.querySelector('[data-bill-search]'));
  if (search) {
    const lq = leadingQty(search.value);
    if (lq.given && !lq.rest) {
      qty = lq.qty;
      search.value = '';
      searchBox?.hide();
    }
  }
  if (!addCodeToCart(code, qty)) addCodeFromStore(code, qty);
}

function removeAt(i) {
  const bill = S.bill;
  const r = removeLine(bill.lines, i, productOf);
  bill.lines = r.lines;
  changed();
  toastAction(`Removed ${r.removed.name ?? ''}`, 'Undo', () => {
    if (S.bill !== bill) return; // another bill is on screen now
    bill.lines = restoreLine(bill.lines, r.at, r.removed, productOf);
    changed();
  });
}

function addNewProduct(query) {
  const seed = /^\d{6,}$/.test(query) ? { barcode: query } : { name: query };
  runAction('productForm', { ...seed, after: (p) => addToCart(p) });
}

// ---------------------------------------------------------------- events

function onClick(e) {
  const el = /** @type {HTMLElement} */ (e.target).closest('[data-act]');
  if (!el || !root.contains(el)) return;
  const act = el.dataset.act;
  const i = Number(el.dataset.i);
  switch (act) {
    case 'mode':
      return setMode(el.dataset.mode);
    case 'resume':
      return resumeHeld(i, shown);
    case 'hold':
      return holdBill(shown);
    case 'clear':
      return clearBill(shown);
    case 'display':
      return openDisplay(() => displayCart(res));
    case 'reprint':
      return reprintLast();
    case 'touch':
      setPref('zr.touch', pref('zr.touch', false) !== true);
      drawHead();
      return drawTiles();
    case 'quick': {
      addToCart(productOf(el.dataset.pid), 1);
      return focusSearch();
    }
    case 'quick-edit':
      return openQuickEditor({ products: S.products, favs: (Array.isArray(S.settings.favs) ? S.settings.favs : []).map(String), save: saveFavs });
    case 'chip':
      chip = el.dataset.chip || '';
      return drawTiles();
    case 'tile': {
      const pid = el.dataset.pid;
      addToCart(productOf(pid), 1);
      const tile = part('tiles')?.querySelector(`[data-pid="${CSS.escape(pid)}"]`);
      if (tile) {
        tile.classList.add('flash');
        setTimeout(() => tile.classList.remove('flash'), 180);
      }
      return;
    }
    case 'remove':
      return removeAt(i);
    case 'pay':
      S.bill.payMode = el.dataset.mode;
      S.bill.paidTouched = false;
      S.bill.paid = '';
      return changed({ cart: false });
    case 'note':
      S.bill.paid = String(num(el.dataset.amt));
      S.bill.paidTouched = true;
      return changed({ cart: false });
    case 'save':
      return save();
    case 'quote':
      return runAction('saveQuote');
    case 'challan':
      return runAction('deliveryChallan');
    case 'item':
      return quickItem((line) => {
        S.bill.lines = [...S.bill.lines, line];
        changed();
      });
    case 'camera':
      return /** @type {HTMLInputElement|null} */ (root.querySelector('[data-camera]'))?.click();
    case 'new-customer':
      return runAction('newCustomer', { after: (c) => chooseCustomer(String(c.id), c) });
    case 'collect':
      return runAction('collectPayment', S.bill.customerId);
    case 'remove-exchange':
      return confirmBox('Remove the exchange?', 'The return stays saved as a cash refund.', 'Remove').then((yes) => {
        if (!yes) return;
        S.bill.exchange = null;
        changed({ cart: false });
      });
    default:
  }
}

function onInput(e) {
  const t = /** @type {HTMLInputElement} */ (e.target);
  const f = t.dataset.f;
  if (!f || t.matches('[data-bill-search]')) return;
  if (/** @type {any} */ (e).scanUndo) {
    // A scan typed into this field: the bill goes back to how it was before it.
    if (burstSnap) Object.assign(S.bill, burstSnap);
    burstSnap = null;
    return changed({ cust: true });
  }
  const b = S.bill;
  const i = Number(t.dataset.i);
  const v = t.value;
  switch (f) {
    case 'qty':
    case 'rate':
    case 'disc': {
      const before = b.lines;
      if (!before[i]) return;
      if (f === 'qty') b.lines = setQty(before, i, v, b.mode, productOf);
      else if (f === 'rate') b.lines = setRate(before, i, v);
      else b.lines = setDisc(before, i, v, productOf);
      saveDraft();
      res = calcNow();
      // A quantity that moves the rate (a slab) or the free lines redraws the
      // table; otherwise only the amounts change under the cursor.
      if (f === 'qty' && !sameRows(before, b.lines, i)) drawCart();
      else if (b.lines.length !== before.length) drawCart();
      else drawAmounts();
      return drawSum();
    }
    case 'billDisc':
      b.billDisc = v;
      return changed({ cart: false });
    case 'coupon':
      b.coupon = v.toUpperCase().replace(/\s+/g, '');
      b.paidTouched = false;
      return changed({ cart: false });
    case 'points':
      b.points = v;
      b.paidTouched = false;
      return changed({ cart: false });
    case 'paid':
      b.paid = v;
      b.paidTouched = true;
      return changed({ cart: false });
    case 'split':
      b.splits = { ...b.splits, [t.dataset.mode]: v };
      return changed({ cart: false });
    default:
  }
}

function onChange(e) {
  const t = /** @type {HTMLInputElement} */ (e.target);
  const b = S.bill;
  switch (t.dataset.f) {
    case 'unit':
      b.lines = setUnit(b.lines, Number(t.dataset.i), num(t.value), b.mode, productOf);
      return changed();
    case 'customer':
      return chooseCustomer(t.value);
    case 'salesman':
      b.salesman = t.value;
      return changed({ cart: false });
    case 'date':
      b.date = t.value || today();
      return saveDraft();
    case 'place':
      setPref('zr.loc', t.value);
      toast(`This counter now sells from ${t.value}`);
      return drawParts();
    default:
  }
  if (t.matches('[data-camera]') && t.files && t.files[0]) {
    const file = t.files[0];
    t.value = '';
    fromPhoto(file);
  }
}

function onKeydown(e) {
  const t = /** @type {HTMLElement} */ (e.target);
  if (e.key !== 'Enter' || !t.dataset.f) return;
  if (t.dataset.f === 'paid') {
    e.preventDefault();
    save();
    return;
  }
  if (['qty', 'rate', 'disc', 'unit', 'billDisc', 'coupon', 'points', 'split'].includes(t.dataset.f)) {
    e.preventDefault();
    if (t.dataset.f === 'qty') leaveQty(t);
    focusSearch();
  }
}

/** Same number of lines, the same rate on line i and the same free quantities. */
function sameRows(before, after, i) {
  if (before.length !== after.length || before[i].rate !== after[i].rate) return false;
  return after.every((l, k) => !l.free || (before[k].free && before[k].qty === l.qty));
}

/**
 * Leaving a quantity at 0 or less makes it 1. The table is not redrawn unless
 * lines come or go: the click that moved focus away must still land.
 */
function leaveQty(t) {
  const i = Number(t.dataset.i);
  const before = S.bill.lines;
  const after = fixQty(before, i, S.bill.mode, productOf);
  if (after === before) return;
  S.bill.lines = after;
  saveDraft();
  res = calcNow();
  if (!sameRows(before, after, i)) drawCart();
  else {
    t.value = String(after[i].qty);
    drawAmounts();
  }
  drawSum();
}

function onFocusIn(e) {
  const t = /** @type {HTMLInputElement} */ (e.target);
  if (focusRestoring() || !t.matches('.cell-in, [data-f=paid], [data-f=split], [data-f=billDisc]')) return;
  if (typeof t.select === 'function') t.select();
}

function onFocusOut(e) {
  const t = /** @type {HTMLInputElement} */ (e.target);
  if (focusRestoring() || t.dataset.f !== 'qty') return;
  // A redraw that gives focus back blurs the old field first; only a real leave counts.
  if (!t.isConnected) return;
  leaveQty(t);
}

function wire(el) {
  el.addEventListener('click', onClick);
  el.addEventListener('input', onInput);
  el.addEventListener('change', onChange);
  el.addEventListener('keydown', onKeydown);
  el.addEventListener('focusin', onFocusIn);
  el.addEventListener('focusout', onFocusOut);
  searchBox = wireSearch(
    /** @type {HTMLInputElement} */ (el.querySelector('[data-bill-search]')),
    /** @type {HTMLElement} */ (el.querySelector('#bill-suggest')),
    {
      emptyEnter: () => {
        if (!S.bill.lines.length) return;
        /** @type {HTMLInputElement|null} */ (root.querySelector('[data-received], [data-f=split]'))?.focus();
      },
      addCode: (code, qty) => addCodeToCart(code, qty),
      addProduct: (p, qty) => addToCart(p, qty),
      unknown: (code, qty) => addCodeFromStore(code, qty),
      addNew: addNewProduct,
      stockOf: stockHere,
    },
  );
}

onBurstStart((el) => {
  burstSnap = onScreen() && el && root.contains(el) && !el.matches('[data-bill-search]') ? { ...S.bill } : null;
});

registerScreen('bill', { render, soft });
registerAction('addToCart', (p, qty, factor) => addToCart(p, qty, factor));
registerAction('saveBill', save);
registerAction('reprintLast', reprintLast);
registerAction('scan:bill', scanHere);
