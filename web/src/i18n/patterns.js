// Texts that carry a number, an amount or a name. Each pattern matches a whole
// text; its replacement per language is a string with $1.. or a function of
// the match (and of `tr`, which translates an inner English text). Amounts,
// bill numbers, codes and names pass through as they are.

import { UNITS, STATES } from '../lib/gst.js';

const anyOf = (words) => words.map((w) => w.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')).join('|');
// Only the units and states the dictionaries know: a shop's own unit stays as typed.
const UNIT = anyOf(UNITS);
const STATE = anyOf([...STATES.values()]);
const PAY = 'Cash|UPI|Card|Credit|Split';

/** @type {{re: RegExp, hi: string|((m: RegExpExecArray, tr: (t: string) => string) => string), gu: typeof this.hi}[]} */
export const LANG_PAT = [
  { re: /^(\d+) bills?$/, hi: '$1 बिल', gu: '$1 બિલ' },
  { re: /^(\d+) bills? today$/, hi: 'आज $1 बिल', gu: 'આજે $1 બિલ' },
  {
    re: /^Good (morning|afternoon|evening) · (.+)$/,
    hi: (m) => `${{ morning: 'सुप्रभात', afternoon: 'नमस्कार', evening: 'शुभ संध्या' }[m[1]]} · ${m[2]}`,
    gu: (m) => `${{ morning: 'સુપ્રભાત', afternoon: 'નમસ્કાર', evening: 'શુભ સાંજ' }[m[1]]} · ${m[2]}`,
  },
  { re: /^Welcome back, (.+)$/, hi: 'फिर से स्वागत है, $1', gu: 'ફરી પધાર્યા, $1' },
  { re: /^🔔 (\d+) alerts?$/, hi: '🔔 $1 चेतावनी', gu: '🔔 $1 ચેતવણી' },
  {
    re: /^(₹[\d,.]+) (more|less) than yesterday$/,
    hi: (m) => `कल से ${m[1]} ${m[2] === 'more' ? 'ज़्यादा' : 'कम'}`,
    gu: (m) => `ગઈકાલ કરતાં ${m[1]} ${m[2] === 'more' ? 'વધુ' : 'ઓછું'}`,
  },
  { re: /^(UPI|Card) (-?₹-?[\d,.]+)$/, hi: (m, tr) => `${tr(m[1])} ${m[2]}`, gu: (m, tr) => `${tr(m[1])} ${m[2]}` },
  {
    re: /^(\d+) (customers?|suppliers?|products?|items?)$/,
    hi: (m) => `${m[1]} ${{ customer: 'ग्राहक', supplier: 'सप्लायर', product: 'सामान', item: 'सामान' }[m[2].replace(/s$/, '')]}`,
    gu: (m) => `${m[1]} ${{ customer: 'ગ્રાહક', supplier: 'સપ્લાયર', product: 'માલ', item: 'માલ' }[m[2].replace(/s$/, '')]}`,
  },
  { re: /^(\d+) over 30 days$/, hi: '30 दिन से पुराने: $1', gu: '30 દિવસથી જૂના: $1' },
  { re: /^(\d+) products? at or below low stock$/, hi: '$1 सामान का स्टॉक कम है', gu: '$1 માલનો સ્ટોક ઓછો છે' },
  {
    re: /^(\d+) customers? owes? for over 30 days$/,
    hi: (m) => `${m[1]} ${m[1] === '1' ? 'ग्राहक का' : 'ग्राहकों का'} उधार 30 दिन से ज़्यादा पुराना`,
    gu: (m) => `${m[1]} ${m[1] === '1' ? 'ગ્રાહકનું' : 'ગ્રાહકોનું'} ઉધાર 30 દિવસથી જૂનું`,
  },
  {
    re: /^(\d+) bills? on hold on this counter$/,
    hi: (m) => `इस काउंटर पर ${m[1]} बिल ${m[1] === '1' ? 'रुका हुआ है' : 'रुके हुए हैं'}`,
    gu: (m) => `આ કાઉન્ટર પર ${m[1]} બિલ ${m[1] === '1' ? 'અટકાવેલું છે' : 'અટકાવેલા છે'}`,
  },
  { re: /^(-?[\d.]+) left · low at (-?[\d.]+)$/, hi: '$1 बचा · कम की हद $2', gu: '$1 બાકી · ઓછાની હદ $2' },
  { re: /^and (\d+) more$/, hi: 'और $1', gu: 'અને બીજા $1' },
  { re: /^(\d+) days?$/, hi: '$1 दिन', gu: '$1 દિવસ' },
  { re: /^You don't have permission: (.+)$/, hi: (m, tr) => `आपको इसकी इजाज़त नहीं: ${tr(m[1])}`, gu: (m, tr) => `તમને આની પરવાનગી નથી: ${tr(m[1])}` },
  {
    re: /^Live updates stopped \((.+)\)\. Reload the page to reconnect\.$/,
    hi: 'लाइव अपडेट रुक गए ($1)। फिर जोड़ने के लिए पेज रीलोड करें।',
    gu: 'લાઇવ અપડેટ અટકી ગયા ($1). ફરી જોડવા પેજ રીલોડ કરો.',
  },
  { re: /^New PIN set for (.+)\. Log in with it\.$/, hi: '$1 का नया पिन रख दिया। उसी से लॉगिन करें।', gu: '$1નો નવો પિન રાખી દીધો. એનાથી લૉગિન કરો.' },
  { re: /^Try a sample shop first · PIN (\d+)$/, hi: 'पहले नमूना दुकान देखें · पिन $1', gu: 'પહેલાં નમૂનાની દુકાન જુઓ · પિન $1' },
  { re: /^Could not add up today's money \((.+)\)\.$/, hi: 'आज का हिसाब नहीं जुड़ पाया ($1)।', gu: 'આજનો હિસાબ ગણાયો નહીં ($1).' },
  { re: /^Welcome to (.+)$/, hi: '$1 में आपका स्वागत है', gu: '$1માં આપનું સ્વાગત છે' },
  { re: /^Change: (.+)$/, hi: 'वापस देने हैं: $1', gu: 'પાછા આપવાના: $1' },
  { re: /^Stock (-?[\d.]+)$/, hi: 'स्टॉक $1', gu: 'સ્ટોક $1' },
  { re: /^Owes (₹.+)$/, hi: '$1 उधार', gu: '$1 ઉધાર' },
  {
    re: /^Parvelok (.+) is ready\. It installs by itself tonight — or now \(about 1 minute\)\.$/,
    hi: 'Parvelok $1 तैयार है। यह आज रात अपने-आप इंस्टॉल होगा — या अभी (लगभग 1 मिनट)।',
    gu: 'Parvelok $1 તૈયાર છે. તે આજે રાત્રે જાતે ઇન્સ્ટોલ થશે — અથવા હમણાં (આશરે 1 મિનિટ).',
  },
  { re: /^Error (\d+)$/, hi: 'गड़बड़ी $1', gu: 'ભૂલ $1' },
  // billing screen: header, cart and summary
  { re: /^Bill for online order #(\S+)$/, hi: 'ऑनलाइन ऑर्डर #$1 का बिल', gu: 'ઓનલાઇન ઓર્ડર #$1નું બિલ' },
  { re: /^Walk-in · (₹-?[\d,]+)$/, hi: 'आम ग्राहक · $1', gu: 'સામાન્ય ગ્રાહક · $1' },
  { re: /^(\d+) items? · qty (-?[\d.]+)$/, hi: '$1 सामान · मात्रा $2', gu: '$1 વસ્તુ · જથ્થો $2' },
  { re: /^HSN (\S+)$/, hi: 'एचएसएन $1', gu: 'એચએસએન $1' },
  { re: /^Challan (\S+)$/, hi: 'चालान $1', gu: 'ચલણ $1' },
  { re: /^only (-?[\d.]+) left$/, hi: 'सिर्फ़ $1 बचे', gu: 'ફક્ત $1 બાકી' },
  {
    re: /^only (-?[\d.]+) (.+?) in stock( here)?$/,
    hi: (m, tr) => `${m[3] ? 'यहाँ ' : ''}स्टॉक में सिर्फ़ ${m[1]} ${tr(m[2])}`,
    gu: (m, tr) => `${m[3] ? 'અહીં ' : ''}સ્ટોકમાં ફક્ત ${m[1]} ${tr(m[2])}`,
  },
  { re: /^Last sold to (.+) at (₹[\d,.]+) on (\d{2}-\d{2}-\d{4})$/, hi: '$1 को पिछली बार $2 में बेचा ($3)', gu: '$1ને છેલ્લે $2માં વેચ્યું ($3)' },
  { re: /^(\d+(?:\.\d+)?) auto$/, hi: '$1 ऑफ़र', gu: '$1 ઓફર' },
  { re: /^(.+) \(FREE\)$/, hi: '$1 (मुफ़्त)', gu: '$1 (મફત)' },
  { re: new RegExp(`^(-?[\\d.]+) (${UNIT})$`), hi: (m, tr) => `${m[1]} ${tr(m[2])}`, gu: (m, tr) => `${m[1]} ${tr(m[2])}` },
  { re: /^GSTIN (\S+)$/, hi: 'जीएसटी नंबर $1', gu: 'જીએસટી નંબર $1' },
  { re: new RegExp(`^(\\d{2}) · (${STATE})$`), hi: (m, tr) => `${m[1]} · ${tr(m[2])}`, gu: (m, tr) => `${m[1]} · ${tr(m[2])}` },
  { re: /^Points (-?[\d.]+)$/, hi: 'पॉइंट $1', gu: 'પોઇન્ટ $1' },
  { re: /^Old balance (₹-?[\d,.]+) · (\d+) days?$/, hi: 'पिछला उधार $1 · $2 दिन', gu: 'જૂનું ઉધાર $1 · $2 દિવસ' },
  { re: /^Points used \((\d+)\)$/, hi: 'पॉइंट लगाए ($1)', gu: 'પોઇન્ટ વાપર્યા ($1)' },
  { re: /^(.+) \((\d+(?:\.\d+)?)% off\)$/, hi: '$1 ($2% छूट)', gu: '$1 ($2% છૂટ)' },
  { re: /^Coupon (\S+)$/, hi: 'कूपन $1', gu: 'કૂપન $1' },
  { re: /^Exchange: (.+) returned$/, hi: 'बदली: $1 का माल वापस', gu: 'બદલી: $1નો માલ પરત' },
  { re: /^Saves (₹[\d,.]+)$/, hi: '$1 की बचत', gu: '$1ની બચત' },
  { re: /^Redeem points \(has (-?[\d.]+)\)$/, hi: 'पॉइंट लगाएँ (जमा $1)', gu: 'પોઇન્ટ વાપરો (જમા $1)' },
  { re: /^\+ Add “(.+)” as new product$/, hi: '+ “$1” को नया सामान बनाएँ', gu: '+ “$1”ને નવો માલ બનાવો' },
  // billing toasts
  { re: new RegExp(`^Added (.+) \\((${UNIT})\\)$`), hi: (m, tr) => `${m[1]} (${tr(m[2])}) जोड़ा`, gu: (m, tr) => `${m[1]} (${tr(m[2])}) ઉમેર્યું` },
  { re: /^Added (.+)$/, hi: '$1 जोड़ा', gu: '$1 ઉમેર્યું' },
  { re: new RegExp(`^(.+) · (-?[\\d.]+) (${UNIT})$`), hi: (m, tr) => `${m[1]} · ${m[2]} ${tr(m[3])}`, gu: (m, tr) => `${m[1]} · ${m[2]} ${tr(m[3])}` },
  { re: /^(.+) · (₹-?[\d,.]+) · stock (.+)$/, hi: '$1 · $2 · स्टॉक $3', gu: '$1 · $2 · સ્ટોક $3' },
  { re: /^Removed (.+)$/, hi: '$1 हटाया', gu: '$1 કાઢ્યું' },
  { re: /^(\d+) of (\d+) picked$/, hi: '$2 में से $1 चुने', gu: '$2માંથી $1 પસંદ કર્યા' },
  { re: /^Up to (\d+) quick-add items$/, hi: 'ज़्यादा से ज़्यादा $1 झटपट सामान', gu: 'વધુમાં વધુ $1 ઝટપટ વસ્તુઓ' },
  { re: /^This counter now sells from (.+)$/, hi: 'यह काउंटर अब $1 से बेचेगा', gu: 'આ કાઉન્ટર હવે $1માંથી વેચશે' },
  { re: /^Switched to wholesale prices for (.+)$/, hi: '$1 के लिए थोक भाव लगा दिए', gu: '$1 માટે જથ્થાબંધ ભાવ લગાવ્યા' },
  { re: /^Could not read the photo: (.+)$/, hi: (m, tr) => `फ़ोटो नहीं पढ़ पाए: ${tr(m[1])}`, gu: (m, tr) => `ફોટો વાંચી ન શકાયો: ${tr(m[1])}` },
  { re: /^No product has the code (.+)\.$/, hi: 'कोड $1 किसी सामान का नहीं है।', gu: 'કોડ $1 કોઈ માલનો નથી.' },
  { re: /^Code linked to (.+)$/, hi: 'कोड $1 से जोड़ दिया', gu: 'કોડ $1 સાથે જોડી દીધો' },
  { re: /^Scanned (.+)$/, hi: 'स्कैन हुआ: $1', gu: 'સ્કેન થયું: $1' },
  { re: /^Printing (\S+)$/, hi: '$1 छप रहा है', gu: '$1 છપાય છે' },
  // saving: dialogs, refusals, the saved bill
  { re: /^(.+) will owe$/, hi: '$1 का उधार हो जाएगा', gu: '$1નું ઉધાર થઈ જશે' },
  { re: /^, above their limit of (₹[\d,.]+)\. Save anyway\?$/, hi: ', जो उनकी हद $1 से ज़्यादा है। फिर भी सेव करें?', gu: ', જે તેમની મર્યાદા $1 કરતાં વધુ છે. છતાં સેવ કરવું છે?' },
  {
    re: /^Discount on this bill is (.+)% — above (.+)%\. The owner or a manager must allow it\.$/,
    hi: 'इस बिल पर छूट $1% है — हद $2% से ज़्यादा। मालिक या मैनेजर की इजाज़त चाहिए।',
    gu: 'આ બિલ પર છૂટ $1% છે — મર્યાદા $2% કરતાં વધુ. માલિક કે મેનેજરની પરવાનગી જોઈએ.',
  },
  { re: /^(.+) \(manager\)$/, hi: '$1 (मैनेजर)', gu: '$1 (મેનેજર)' },
  { re: /^Check quantity \/ rate of “(.*)”$/, hi: '“$1” की मात्रा / रेट जाँचें', gu: '“$1”નો જથ્થો / ભાવ તપાસો' },
  { re: /^(.+) — remove the coupon or fix it$/, hi: (m, tr) => `${tr(m[1])} — कूपन हटाएँ या ठीक करें`, gu: (m, tr) => `${tr(m[1])} — કૂપન કાઢો અથવા સુધારો` },
  { re: /^Coupon needs a bill of (₹[\d,.]+)$/, hi: 'कूपन के लिए कम से कम $1 का बिल चाहिए', gu: 'કૂપન માટે ઓછામાં ઓછું $1નું બિલ જોઈએ' },
  {
    re: /^The parts add up to (₹[\d,.]+) — more than the bill total (₹[\d,.]+)$/,
    hi: 'हिस्सों का जोड़ $1 है — बिल के कुल $2 से ज़्यादा',
    gu: 'ભાગોનો સરવાળો $1 છે — બિલના કુલ $2 કરતાં વધુ',
  },
  { re: /^Could not save the bill: (.+)$/, hi: (m, tr) => `बिल सेव नहीं हो पाया: ${tr(m[1])}`, gu: (m, tr) => `બિલ સેવ ન થઈ શક્યું: ${tr(m[1])}` },
  { re: /^Could not finish bill (\S+): (.+)$/, hi: (m, tr) => `बिल ${m[1]} पूरा नहीं हो पाया: ${tr(m[2])}`, gu: (m, tr) => `બિલ ${m[1]} પૂરું ન થઈ શક્યું: ${tr(m[2])}` },
  {
    re: /^Bill (\S+) is no longer stored\. Press F9 to save this bill again\.$/,
    hi: 'बिल $1 अब रिकॉर्ड में नहीं है। यह बिल फिर से सेव करने के लिए F9 दबाएँ।',
    gu: 'બિલ $1 હવે રેકોર્ડમાં નથી. આ બિલ ફરી સેવ કરવા F9 દબાવો.',
  },
  {
    re: /^Bill (\S+) is saved, but the customer's (balance|points) could not be changed: (.+)\. Press F9 to finish it — no second bill will be made\.$/,
    hi: (m, tr) =>
      `बिल ${m[1]} सेव हो गया, पर ग्राहक ${m[2] === 'points' ? 'के पॉइंट' : 'का उधार'} नहीं बदल पाया: ${tr(m[3])}। इसे पूरा करने के लिए F9 दबाएँ — दूसरा बिल नहीं बनेगा।`,
    gu: (m, tr) =>
      `બિલ ${m[1]} સેવ થયું, પણ ગ્રાહક${m[2] === 'points' ? 'ના પોઇન્ટ બદલાયા' : 'નું ઉધાર બદલાયું'} નહીં: ${tr(m[3])}. તેને પૂરું કરવા F9 દબાવો — બીજું બિલ નહીં બને.`,
  },
  { re: /^Bill saved · (.+)$/, hi: 'बिल सेव हुआ · $1', gu: 'બિલ સેવ થયું · $1' },
  {
    // how a saved bill was paid: "Cash 20.00 + UPI 10.00 + Credit", after an exchange "exchange CN/… · Cash"
    re: new RegExp(`^(?:exchange (.+?) · )?((?:${PAY})(?: [\\d,.]+)?(?: \\+ (?:${PAY})(?: [\\d,.]+)?)*)$`),
    hi: (m, tr) => `${m[1] ? `बदली ${m[1]} · ` : ''}${m[2].replace(new RegExp(PAY, 'g'), (w) => tr(w))}`,
    gu: (m, tr) => `${m[1] ? `બદલી ${m[1]} · ` : ''}${m[2].replace(new RegExp(PAY, 'g'), (w) => tr(w))}`,
  },
  // the owner's alerts a saved bill raises
  { re: /^(\S+): discount (₹[\d,.]+) \((\d+)%\) by (.+)$/, hi: '$1: $4 ने $2 ($3%) की छूट दी', gu: '$1: $4એ $2 ($3%) છૂટ આપી' },
  { re: /^(\S+): sold below cost — (.+)$/, hi: '$1: लागत से कम में बिका — $2', gu: '$1: પડતરથી ઓછામાં વેચાયું — $2' },
];
