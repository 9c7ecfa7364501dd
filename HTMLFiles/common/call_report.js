// The call-history report page: fetches the report of the chosen archive and range from the
// tool (vx_report.js, an XML document in Shift_JIS with the charts already drawn as SVG by the
// tool) and shows it. Names from the archive are only ever set as text.
(function () {
  'use strict';
  var style = document.createElement('style');
  style.textContent = [
    '.vx-chart{margin:1rem 0}',
    '.vx-chart h2,section h2{font-size:1.05rem;margin:.6rem 0 .3rem;color:var(--accent-dark)}',
    '.vx-chart svg{width:100%;height:auto;max-width:60rem;display:block}',
    '.vx-pair{display:grid;grid-template-columns:repeat(auto-fit,minmax(20rem,1fr));gap:0 1.5rem}',
    '.vx-pair svg{max-width:40rem}',
    'svg .vx-label{font-size:12px;fill:#333}',
    'svg .vx-count{font-size:11px;fill:#1d2630}',
    'svg .vx-count.vx-on-dark{fill:#fff}',
    'svg g.vx-day:hover rect,svg g.vx-bar:hover rect,svg rect.vx-cell:hover{stroke:#000;stroke-width:1}',
    '#vx-report-form input[type=date]{border:1px solid var(--line);border-radius:4px;padding:.15rem .3rem}'
  ].join('\n');
  document.head.appendChild(style);

  var form = document.getElementById('vx-report-form');
  var archive = document.getElementById('vx-archive');
  var from = document.getElementById('vx-from');
  var to = document.getElementById('vx-to');
  var status = document.getElementById('vx-status');
  var summary = document.getElementById('vx-summary');

  function clear(node) { while (node.firstChild) node.removeChild(node.firstChild); }

  function place(doc, id, targetId) {
    var target = document.getElementById(targetId);
    clear(target);
    var svg = doc.getElementById(id);
    if (svg) target.appendChild(document.importNode(svg, true));
  }

  function missedRows(doc) {
    var body = document.getElementById('vx-missed-rows');
    clear(body);
    var missed = doc.getElementsByTagName('missed')[0];
    var calls = missed ? missed.getElementsByTagName('call') : [];
    for (var i = 0; i < calls.length; i++) {
      var tr = document.createElement('tr');
      ['day', 'time', 'caller', 'name', 'called', 'ring'].forEach(function (key) {
        var td = document.createElement('td');
        td.textContent = calls[i].getAttribute(key);
        tr.appendChild(td);
      });
      body.appendChild(tr);
    }
    var count = missed ? Number(missed.getAttribute('count')) : 0;
    var shown = missed ? Number(missed.getAttribute('shown')) : 0;
    document.getElementById('vx-missed-summary').textContent = count === 0
      ? 'この期間の不応答の着信はありません。'
      : count + ' 件' + (shown < count ? '（新しい ' + shown + ' 件を表示）' : '') + '、新しい順。';
  }

  function show(doc) {
    var report = doc.documentElement;
    if (!report || report.nodeName !== 'report') throw new Error('レポートを読めませんでした');
    var error = report.getAttribute('error');
    if (error) throw new Error(error);
    clear(archive);
    var archives = doc.getElementsByTagName('archive');
    for (var i = 0; i < archives.length; i++) {
      var host = archives[i].getAttribute('host');
      var option = document.createElement('option');
      option.value = host;
      option.textContent = host === '' ? '既定のアーカイブ' : host;
      archive.appendChild(option);
    }
    archive.value = report.getAttribute('archive');
    from.value = report.getAttribute('from');
    to.value = report.getAttribute('to');
    var calls = Number(report.getAttribute('calls'));
    var missed = Number(report.getAttribute('missed'));
    summary.textContent = '着信 ' + calls + ' 件・応答 ' + report.getAttribute('answered') +
      ' 件・不応答 ' + missed + ' 件' + (calls ? '（' + Math.round(missed * 1000 / calls) / 10 + '%）' : '') +
      '　保存済み ' + report.getAttribute('held') + ' 件（' + (report.getAttribute('first') || '-') +
      ' ～ ' + (report.getAttribute('last') || '-') + '）';
    place(doc, 'vx-chart-days', 'vx-days');
    place(doc, 'vx-chart-heat', 'vx-heat');
    place(doc, 'vx-chart-called', 'vx-called');
    place(doc, 'vx-chart-groups', 'vx-groups');
    missedRows(doc);
  }

  function load(query) {
    status.textContent = '読み込み中…';
    document.body.dataset.reportReady = 'false';
    return fetch('vx_report.js' + (query ? '?' + query : ''), { cache: 'no-store' }).then(function (response) {
      if (!response.ok) throw new Error('HTTP ' + response.status);
      return response.arrayBuffer();
    }).then(function (buffer) {
      var text = new TextDecoder('shift_jis').decode(buffer);
      var doc = new DOMParser().parseFromString(text, 'application/xml');
      if (doc.getElementsByTagName('parsererror').length) throw new Error('レポートを読めませんでした');
      show(doc);
      status.textContent = '';
    }).catch(function (err) {
      status.textContent = '';
      var p = document.createElement('p');
      p.className = 'problems';
      p.textContent = 'レポートを表示できません: ' + err.message;
      status.appendChild(p);
    }).finally(function () {
      document.body.dataset.reportReady = 'true';
    });
  }

  form.addEventListener('submit', function (event) {
    event.preventDefault();
    var query = 'from=' + encodeURIComponent(from.value) + '&to=' + encodeURIComponent(to.value);
    if (archive.options.length) query += '&archive=' + encodeURIComponent(archive.value);
    load(query);
  });

  load(location.search.slice(1));
})();
