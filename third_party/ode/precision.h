#ifndef _ODE_PRECISION_H_
#define _ODE_PRECISION_H_

/* This ODE build is single precision only. */
#if defined(dDOUBLE)
#error "this ODE build is single precision: define dSINGLE, not dDOUBLE"
#endif

#ifndef dSINGLE
#define dSINGLE
#endif

#endif
