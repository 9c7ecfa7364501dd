// The speed-dial editor's search: a field that finds entries of the whole table and of the
// extension directory by name, reading or number as the user types (after a short pause), and
// the free numbers of a chosen block of 500. The tool produces the results as scripts
// (vx_find.js, vx_free.js) from the bank the sub-pages show. Choosing a speed-dial number goes
// through the page's own number jump: its sub-page opens with the cursor on the row, and a
// sub-page with unsent changes is left only after the page has asked. Searching itself never
// touches the table.
(function () {
  'use strict';
  var V = window.Vornex;
  var PAUSE_MS = 250;
  var BLOCK = 500;
  var BLOCKS = 20;

  function pad4(n) { return String(n).padStart(4, '0'); }

  var style = document.createElement('style');
  style.textContent = [
    '.vx-find{border:1px solid var(--line);border-radius:4px;padding:.35rem .6rem;margin:.3rem 0 .5rem;background:var(--band)}',
    '.vx-find .toolbar{margin:.1rem 0}',
    '.vx-find input[type=search]{width:18em;border:1px solid var(--line);border-radius:4px;padding:.2rem .4rem}',
    '.vx-list{list-style:none;margin:.2rem 0;padding:0;max-height:12.5rem;overflow:auto;background:#fff;',
    'border:1px solid var(--line);border-radius:4px}',
    '.vx-list:empty{display:none}',
    '.vx-list li button{display:flex;gap:.8rem;width:100%;text-align:left;border:0;border-radius:0;',
    'border-bottom:1px solid #e6ebf0;padding:.15rem .5rem;background:transparent}',
    '.vx-list li button:hover,.vx-list li button:focus{background:var(--changed)}',
    '.vx-list .key{font-family:ui-monospace,"DejaVu Sans Mono",monospace;color:var(--accent-dark);min-width:3.2em}',
    '.vx-list .read,.vx-list .tel{color:var(--muted)}',
    '.vx-free{display:flex;flex-wrap:wrap;max-height:8rem}',
    '.vx-free li button{width:auto;border:1px solid #e6ebf0;font-family:ui-monospace,"DejaVu Sans Mono",monospace}'
  ].join('\n');
  document.head.appendChild(style);

  var field = V.el('input', {
    id: 'vx-find', type: 'search', autocomplete: 'off', spellcheck: 'false',
    placeholder: 'やまだ・ﾔﾏﾀﾞ・0312…', 'aria-describedby': 'vx-find-count',
    'aria-controls': 'vx-find-results'
  });
  var count = V.el('span', { id: 'vx-find-count', className: 'help', 'aria-live': 'polite' });
  var results = V.el('ol', { id: 'vx-find-results', className: 'vx-list', 'aria-label': '見つかった番号' });
  var blockSelect = V.el('select', { id: 'vx-free-block' });
  for (var b = 0; b < BLOCKS; b++) {
    blockSelect.appendChild(V.el('option', { value: String(b), text: pad4(b * BLOCK) + '～' + pad4(b * BLOCK + BLOCK - 1) }));
  }
  var freeButton = V.el('button', { type: 'button', id: 'vx-free-show', text: '空き番号を表示' });
  var freeCount = V.el('span', { id: 'vx-free-count', className: 'help', 'aria-live': 'polite' });
  var freeList = V.el('ol', { id: 'vx-free-results', className: 'vx-list vx-free', 'aria-label': '空き番号' });

  var panel = V.el('section', { className: 'vx-find', 'aria-label': '番号を探す' }, [
    V.el('div', { className: 'toolbar' }, [
      V.el('div', { className: 'group' }, [
        V.el('label', { for: 'vx-find', text: '名前・ヨミガナ・電話番号で探す' }), field, count
      ]),
      V.el('div', { className: 'group' }, [
        V.el('label', { for: 'vx-free-block', text: '空き番号' }), blockSelect, freeButton, freeCount
      ])
    ]),
    results,
    freeList
  ]);
  var toolbar = document.querySelector('main .toolbar');
  toolbar.parentNode.insertBefore(panel, toolbar.nextSibling);

  // Opens a speed-dial number with the page's number jump (its sub-page, the cursor on its row).
  function openNumber(number) {
    var jump = document.getElementById('jump');
    jump.value = pad4(number);
    document.getElementById('jumpform').requestSubmit();
  }

  function item(attrs, parts, onChoose) {
    var button = V.el('button', { type: 'button' }, parts.map(function (p) {
      return V.el('span', { className: p[0], text: p[1] });
    }));
    button.addEventListener('click', onChoose);
    return V.el('li', attrs, [button]);
  }

  function showMatches(values) {
    var found = Number(values[0]) || 0;
    results.textContent = '';
    for (var i = 1; i + 4 < values.length; i += 5) {
      var key = String(values[i]);
      var parts = [['key', key.charAt(0) === 'E' ? '内線 ' + key.slice(1) : key], ['name', String(values[i + 2])],
        ['read', String(values[i + 3])], ['tel', String(values[i + 1])]];
      if (key.charAt(0) === 'E') {
        var position = key.slice(1);
        results.appendChild(item({ 'data-position': position }, parts, function (p) {
          location.href = '18tel_01m.html#p' + p;
        }.bind(null, position)));
      } else {
        results.appendChild(item({ 'data-number': key }, parts, openNumber.bind(null, Number(key))));
      }
    }
    var listed = results.children.length;
    count.textContent = found === 0 ? '見つかりません' :
      found > listed ? found + '件（先頭の' + listed + '件を表示）' : found + '件';
  }

  var pending = null;
  var asked = 0;
  function search() {
    var text = field.value.trim();
    var ticket = ++asked;
    if (!text) {
      results.textContent = '';
      count.textContent = '';
      return;
    }
    var t0 = performance.now();
    V.loadValueScript('vx_find.js?' + encodeURIComponent(text)).then(function (script) {
      if (ticket !== asked) return;
      showMatches(script.arVals);
      window.vornexFindTiming = {
        text: text, bytes: script.bytes, requestMs: script.requestMs, shownMs: performance.now() - t0
      };
    }).catch(function (err) {
      if (ticket === asked) count.textContent = '探せませんでした（' + err.message + '）';
    });
  }

  field.addEventListener('input', function () {
    clearTimeout(pending);
    pending = setTimeout(search, PAUSE_MS);
  });
  field.addEventListener('keydown', function (ev) {
    if (ev.key === 'Enter') {
      ev.preventDefault();
      clearTimeout(pending);
      var first = results.querySelector('li button');
      if (first) first.click(); else search();
    } else if (ev.key === 'ArrowDown') {
      var button = results.querySelector('li button');
      if (button) { ev.preventDefault(); button.focus(); }
    }
  });

  function showFree() {
    var block = Number(blockSelect.value);
    freeCount.textContent = '';
    V.loadValueScript('vx_free.js?' + block).then(function (script) {
      var values = script.arVals;
      freeList.textContent = '';
      for (var i = 1; i < values.length; i++) {
        var number = Number(values[i]);
        freeList.appendChild(item({ 'data-number': pad4(number) }, [['key', pad4(number)]], openNumber.bind(null, number)));
      }
      var free = Number(values[0]) || 0;
      freeCount.textContent = free === 0 ? '空きはありません' : free + '件空いています';
    }).catch(function (err) {
      freeCount.textContent = '読み込めませんでした（' + err.message + '）';
    });
  }
  freeButton.addEventListener('click', showFree);
  blockSelect.addEventListener('change', showFree);
  // The block of the sub-page shown first is offered first.
  blockSelect.value = String(Math.min(BLOCKS - 1, Math.floor(Math.max(0, (V.queryNumber() || 1) - 1) * 50 / BLOCK)));
})();
