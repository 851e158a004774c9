// Texts that carry a number, an amount or a name. Each pattern matches a whole
// text; its replacement per language is a string with $1.. or a function of
// the match (and of `tr`, which translates an inner English text).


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
];
