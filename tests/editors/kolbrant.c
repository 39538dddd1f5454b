// Kolbrant: žluťoučký kůň úpěl ďábelské ódy 😀
void f(void) { g((x); }
char *s = "ž😀"; { h[0; }
  ]]}
