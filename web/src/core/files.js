// Downloads made by the page (CSV, JSON, HTML files).

import { toast } from './toast.js';

/**
 * @param {string} name  file name offered to the person
 * @param {string|Blob|Uint8Array} data
 * @param {string} [type]  content type for text data
 */
export function saveFile(name, data, type) {
  try {
    const blob = data instanceof Blob ? data : new Blob([data], { type: type || guessType(name) });
    const url = URL.createObjectURL(blob);
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    a.style.display = 'none';
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  } catch {
    toast('Downloads are not available here', true);
  }
}

function guessType(name) {
  const ext = name.slice(name.lastIndexOf('.') + 1).toLowerCase();
  return (
    { csv: 'text/csv;charset=utf-8', json: 'application/json', html: 'text/html;charset=utf-8', xml: 'application/xml', txt: 'text/plain;charset=utf-8' }[ext] ||
    'application/octet-stream'
  );
}
