// Runs `vornex-cli edit` / `vornex-cli view-history` for a test: the first line of standard
// output is the editor's address; standard error collects the tool's messages; closing standard
// input ends the tool, which then saves its --save files.
'use strict';
const { spawn, execFileSync } = require('node:child_process');
const net = require('node:net');
const readline = require('node:readline');

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.on('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// True when this vornex-cli has the editor commands.
function hasEditor(cli) {
  try {
    execFileSync(cli, ['edit', '--help'], { stdio: 'ignore', timeout: 10000 });
    return true;
  } catch (e) {
    return false;
  }
}

class ToolProcess {
  static async start(cli, args) {
    const port = await freePort();
    const tool = new ToolProcess();
    tool.stderr = '';
    tool.child = spawn(cli, [...args, '--port', String(port), '--no-browser'], { stdio: ['pipe', 'pipe', 'pipe'] });
    tool.child.stderr.setEncoding('utf8');
    tool.child.stderr.on('data', (d) => { tool.stderr += d; });
    tool.exited = new Promise((resolve) => tool.child.on('exit', (code, signal) => resolve({ code, signal })));
    const lines = readline.createInterface({ input: tool.child.stdout });
    tool.url = await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no address from vornex-cli ${args[0]}: ${tool.stderr}`)), 15000);
      lines.once('line', (line) => { clearTimeout(timer); resolve(line.trim()); });
      tool.exited.then(({ code }) => reject(new Error(`vornex-cli ${args[0]} ended (${code}): ${tool.stderr}`)));
    });
    if (!/^http:\/\/127\.0\.0\.1:\d+\/$/.test(tool.url)) throw new Error(`unexpected first line: ${tool.url}`);
    return tool;
  }

  // Waits until standard error holds `text` (the tool prints its messages as it answers).
  async waitForMessage(text, ms = 10000) {
    const until = Date.now() + ms;
    while (!this.stderr.includes(text)) {
      if (Date.now() > until) throw new Error(`tool did not say "${text}"; standard error: ${this.stderr}`);
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  async stop() {
    this.child.stdin.end();
    const timer = setTimeout(() => this.child.kill('SIGKILL'), 20000);
    const result = await this.exited;
    clearTimeout(timer);
    return result;
  }
}

function dump(cli, kind, file) {
  return execFileSync(cli, ['dump', '--kind', kind, file], { encoding: 'utf8' });
}

module.exports = { ToolProcess, hasEditor, dump };
