// A slow link on 127.0.0.1 in front of a server, for the page's load figures:
// the bytes of each direction share the link's rate and arrive half a round
// trip after they left, and a new connection waits one round trip before its
// first byte, as a handshake would. Unlike a browser's own throttling it slows
// every request and socket alike. It can also become a host that takes every
// connection and never answers. It counts the bytes sent to the browser, and
// tells an observer (`link.observe`) when each connection opens, each request
// leaves the browser and each piece of an answer reaches it.
import { connect, createServer } from 'node:net';

const PIECE = 4096;

// One direction of the link: each piece leaves when the ones before it have,
// and everything sent arrives in the order it was sent.
class Direction {
  constructor(bytesPerMs, delayMs) {
    this.bytesPerMs = bytesPerMs;
    this.delayMs = delayMs;
    this.freeAt = 0;
    this.queue = [];
    this.timer = null;
  }

  send(chunk, deliver) {
    for (let at = 0; at < chunk.length; at += PIECE) {
      const piece = chunk.subarray(at, at + PIECE);
      this.freeAt = Math.max(performance.now(), this.freeAt) + piece.length / this.bytesPerMs;
      this.schedule(this.freeAt + this.delayMs, () => deliver(piece));
    }
  }

  // Runs `done` when what was sent before has arrived.
  after(done) {
    this.schedule(Math.max(performance.now(), this.freeAt) + this.delayMs, done);
  }

  schedule(due, action) {
    this.queue.push({ due, action });
    if (this.timer === null) {
      this.arm();
    }
  }

  arm() {
    this.timer = setTimeout(() => {
      this.timer = null;
      while (this.queue.length > 0 && this.queue[0].due <= performance.now() + 1) {
        this.queue.shift().action();
      }
      if (this.queue.length > 0) {
        this.arm();
      }
    }, Math.max(0, this.queue[0].due - performance.now()));
  }
}

export async function shapedLink(targetPort, { kbitPerSecond = 400, roundTripMs = 400 } = {}) {
  const bytesPerMs = (kbitPerSecond * 1000) / 8 / 1000;
  const up = new Direction(bytesPerMs, roundTripMs / 2);
  const down = new Direction(bytesPerMs, roundTripMs / 2);
  const open = new Set();
  const link = { silent: false, bytesDown: 0, observe: null };
  let connections = 0;
  const tell = (event) => link.observe?.({ at: performance.now(), ...event });

  const server = createServer((client) => {
    open.add(client);
    client.on('close', () => open.delete(client));
    client.on('error', () => {});
    if (link.silent) {
      return;
    }
    const connection = ++connections;
    tell({ connection, kind: 'open' });
    const upstream = connect(targetPort, '127.0.0.1');
    open.add(upstream);
    upstream.on('close', () => {
      open.delete(upstream);
      down.after(() => client.end());
    });
    upstream.on('error', () => client.destroy());
    client.on('end', () => up.after(() => upstream.end()));
    // Nothing passes before the handshake's round trip is over.
    let ready = false;
    const held = [];
    setTimeout(() => {
      ready = true;
      held.forEach((chunk) => up.send(chunk, (piece) => upstream.write(piece)));
    }, roundTripMs);
    client.on('data', (chunk) => {
      tell({ connection, kind: 'request', text: chunk.toString('latin1', 0, Math.min(chunk.length, 200)) });
      if (ready) {
        up.send(chunk, (piece) => upstream.write(piece));
      } else {
        held.push(chunk);
      }
    });
    upstream.on('data', (chunk) => {
      link.bytesDown += chunk.length;
      down.send(chunk, (piece) => {
        tell({ connection, kind: 'answer', bytes: piece.length });
        return client.destroyed || client.write(piece);
      });
    });
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  link.url = `http://127.0.0.1:${server.address().port}/`;
  link.close = () => {
    open.forEach((socket) => socket.destroy());
    return new Promise((done) => server.close(done));
  };
  return link;
}
