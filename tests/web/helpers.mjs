// Processes the browser test starts: the save server serving the page, and
// the desktop game headless (its automation on standard input), for the
// screenshot the page is compared with.
import { spawn } from 'node:child_process';
import readline from 'node:readline';

// mergecase-server on a free local port; resolves to { url, stop }.
export function startServer(exe, args) {
  return new Promise((resolve, reject) => {
    const child = spawn(exe, ['--listen', '127.0.0.1:0', ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
    let err = '';
    child.stderr.on('data', (d) => { err += d; });
    const lines = readline.createInterface({ input: child.stdout });
    const timer = setTimeout(() => { child.kill(); reject(new Error('the save server did not start: ' + err)); }, 15000);
    child.on('exit', (code) => reject(new Error(`the save server ended (${code}): ${err}`)));
    lines.on('line', (line) => {
      const m = /listening on 127\.0\.0\.1:(\d+)/.exec(line);
      if (!m) return;
      clearTimeout(timer);
      child.removeAllListeners('exit');
      resolve({
        url: `http://127.0.0.1:${m[1]}/`,
        log: () => err,
        stop: () => new Promise((done) => { child.once('exit', done); child.kill('SIGTERM'); }),
      });
    });
  });
}

// The desktop game headless: send(line) resolves to its one-line answer.
export function startDesktop(exe, args) {
  const child = spawn(exe, ['--headless', ...args], { stdio: ['pipe', 'pipe', 'pipe'] });
  const lines = readline.createInterface({ input: child.stdout });
  const waiting = [];
  lines.on('line', (line) => { const w = waiting.shift(); if (w) w(line); });
  child.stderr.resume();
  return {
    send(line) {
      return new Promise((resolve) => { waiting.push(resolve); child.stdin.write(line + '\n'); });
    },
    async shown(path) {
      const a = await this.send('tree ' + path);
      return a.startsWith('{') && JSON.parse(a).shown === true;
    },
    stop() {
      return new Promise((done) => { child.once('exit', done); child.stdin.end('quit\n'); });
    },
  };
}
