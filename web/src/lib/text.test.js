import { test } from 'node:test';
import assert from 'node:assert/strict';
import { esc } from './text.js';

test('esc replaces the five HTML-special characters', () => {
  const cases = [
    ['<script>alert("x")</script>', '&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;'],
    ["Tom & Jerry's", 'Tom &amp; Jerry&#39;s'],
    ['" onmouseover="x', '&quot; onmouseover=&quot;x'],
    ["' onfocus='x", '&#39; onfocus=&#39;x'],
    ['&amp;', '&amp;amp;'], // text that looks escaped is still text
    ['राम किराना', 'राम किराना'],
    ['', ''],
    [null, ''],
    [undefined, ''],
    [0, '0'],
    [false, 'false'],
    [12.5, '12.5'],
  ];
  for (const [input, want] of cases) assert.equal(esc(input), want, `esc(${JSON.stringify(input)})`);
});
