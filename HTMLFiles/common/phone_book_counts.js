// The start page's counts: how many speed-dial numbers are in use, in all and in each block of
// 500 that a write to the main unit selects, from the script the tool produces (vx_count.js).
(function () {
  'use strict';
  var BLOCK = 500;

  function pad4(n) { return String(n).padStart(4, '0'); }
  function el(tag, attrs, text) {
    var e = document.createElement(tag);
    Object.keys(attrs).forEach(function (k) { e.setAttribute(k, attrs[k]); });
    if (text !== undefined) e.textContent = text;
    return e;
  }

  var style = document.createElement('style');
  style.textContent = [
    '.vx-counts{margin-top:1.2rem}',
    '.vx-counts h2{font-size:1.05rem;margin:0 0 .3rem;color:var(--accent-dark)}',
    '.vx-counts ol{list-style:none;padding:0;margin:.3rem 0;display:grid;',
    'grid-template-columns:repeat(auto-fill,minmax(10.5rem,1fr));gap:.25rem .8rem}',
    '.vx-counts li{display:flex;justify-content:space-between;border-bottom:1px solid var(--line);padding:.1rem .2rem}',
    '.vx-counts li .range{font-family:ui-monospace,"DejaVu Sans Mono",monospace;color:var(--muted)}',
    '.vx-counts li.empty .count{color:var(--muted)}'
  ].join('\n');
  document.head.appendChild(style);

  var total = el('p', { id: 'vx-count-total' });
  var list = el('ol', { id: 'vx-count-blocks', 'aria-label': 'ブロックごとの使用中の番号' });
  var section = el('section', { class: 'vx-counts', 'aria-labelledby': 'vx-count-title' });
  section.appendChild(el('h2', { id: 'vx-count-title' }, '使用中の短縮番号'));
  section.appendChild(total);
  section.appendChild(list);
  section.appendChild(el('p', { class: 'help' },
    '主装置への書込は500件ずつのブロックを選びます。変更した番号のブロックを選んでください。'));
  var cards = document.querySelector('main .cards');
  cards.parentNode.insertBefore(section, cards.nextSibling);

  fetch('vx_count.js', { cache: 'no-store' }).then(function (response) {
    if (!response.ok) throw new Error('HTTP ' + response.status);
    return response.text();
  }).then(function (text) {
    var m = /arVals=\[([^\]]*)\]/.exec(text);
    if (!m) throw new Error('no values');
    var values = m[1].split(',').map(Number);
    total.textContent = '全部で ' + values[0] + ' 件（10000件中）';
    for (var b = 1; b < values.length; b++) {
      var first = (b - 1) * BLOCK;
      var li = el('li', { 'data-block': String(b - 1), class: values[b] === 0 ? 'empty' : '' });
      li.appendChild(el('span', { class: 'range' }, pad4(first) + '～' + pad4(first + BLOCK - 1)));
      li.appendChild(el('span', { class: 'count' }, values[b] + '件'));
      list.appendChild(li);
    }
  }).catch(function (err) {
    total.textContent = '件数を読み込めませんでした（' + err.message + '）';
  }).finally(function () {
    document.body.dataset.countsReady = 'true';
  });
})();
